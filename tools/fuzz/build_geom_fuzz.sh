#!/usr/bin/env bash
# Builds the geometry fuzz target (the mesh and solution loaders and the
# geometry behind them) with clang and libFuzzer, one compiler per core.
#   tools/fuzz/build_geom_fuzz.sh OUTDIR      (run from the repository root)
set -euo pipefail
out="$1"
mkdir -p "$out/obj"
flags="-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -I."
ls kwfile/*.cpp meshlib/*.cpp bezier/*.cpp bezier/kernels/*.cpp geometry/*.cpp tools/fuzz/geom_fuzz.cpp |
  xargs -P "$(nproc)" -I{} sh -c 'clang++ '"$flags"' -c "$1" -o "$2/obj/$(echo "$1" | tr / _).o"' _ {} "$out"
clang++ $flags -pthread "$out"/obj/*.o -o "$out/geom_fuzz"
