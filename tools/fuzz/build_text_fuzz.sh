#!/usr/bin/env bash
# Builds the fuzz target of the viewer's text readers (view-state file,
# parameter file) with clang and libFuzzer. The view-state values are Qt
# vector types, used through their headers only: no Qt library is linked.
#   tools/fuzz/build_text_fuzz.sh OUTDIR      (run from the repository root)
set -euo pipefail
out="$1"
mkdir -p "$out"
qt="/usr/include/$(gcc -print-multiarch)/qt5"
if [ ! -d "$qt/QtGui" ] && command -v pkg-config >/dev/null; then
  qt="$(pkg-config --variable=includedir Qt5Gui)"
fi
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -fno-omit-frame-pointer -fPIC -DQT_NO_VERSION_TAGGING -I. -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" \
  scene/textwords.cpp scene/viewstate_words.cpp app/paramfile.cpp app/filenames.cpp \
  render/colormap_data.cpp tools/fuzz/text_fuzz.cpp -o "$out/text_fuzz"
