#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer + UBSan
# and warnings as errors into build/, runs the extra checks of tools/ci.d/
# (generated code, fuzzing), then every test (GL tests in a virtual X server).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
JOBS=$(nproc)
# -O1 and line tables only: the sanitizers' usual level, which keeps their
# reports exact and needs about 60% of the compile time of -O2 -g.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBELUNE_SANITIZE=ON -DBELUNE_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build build -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for step in tools/ci.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  BUILD_DIR=build bash "$step"
done
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$JOBS"
