#!/usr/bin/env bash
# Builds the keyword-file fuzz target with clang and libFuzzer.
#   tools/fuzz/build_fuzz.sh OUTDIR      (run from the repository root)
set -euo pipefail
out="$1"
mkdir -p "$out"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -fno-omit-frame-pointer -I. \
  kwfile/kwf_keywords.cpp kwfile/kwf_containers.cpp kwfile/kwf_read.cpp kwfile/kwf_parallel.cpp \
  kwfile/kwf_write.cpp tools/fuzz/kwf_fuzz.cpp -pthread -o "$out/kwf_fuzz"
