#!/usr/bin/env bash
# Installs what is missing, builds the viewer into build/ and shows the
# bundled curved sample (samples/ring.mesh with its field): in a window when
# there is a display, else rendered without one (a virtual X server) through
# the batch mode into build/sample/ring.png.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build
cmake --build build -j "$(nproc)" --target belune
if [ -n "${DISPLAY:-}" ]; then
  exec build/belune -in samples/ring.mesh
fi
out=build/sample
mkdir -p "$out"
for f in ring.mesh ring.sol; do
  cp samples/$f "$out/$f"
done
cp samples/ring.data "$out/orvex.data"
echo "ring.mesh ring.sol" > "$out/orvex.movie"
# A build made by tools/check.sh carries the leak checker, which cannot tell
# what the GL driver keeps from a leak once the driver is unloaded at exit.
(cd "$out" && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" ../belune -movie)
echo
echo "  No display: the sample was rendered into $PWD/$out/ring.png"
