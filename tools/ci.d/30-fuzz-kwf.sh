#!/usr/bin/env bash
# Fuzzes the keyword-file reader for 60 s, starting from the test-file set.
set -euo pipefail
out="$(cd "${BUILD_DIR:-build}/.." && pwd)/build-fuzz-kwf"
tools/fuzz/build_fuzz.sh "$out"
rm -rf "$out/files" "$out/corpus"
python3 tools/testfiles/make_testfiles.py "$out/files"
mkdir -p "$out/corpus"
find "$out/files" -type f ! -name MANIFEST ! -name '*.expect' -exec cp {} "$out/corpus/" \;
export ASAN_OPTIONS=detect_leaks=1
# Inputs run in one process per core, four at most: opening a file under the
# address sanitizer costs milliseconds whatever its length (the handle alone
# is 2.6 MB), so more processes, not shorter inputs, run more of them.
jobs=$(nproc)
((jobs > 4)) && jobs=4
# Inputs are capped at 4 KB: every file of the set but the few large ones
# (many lines, wide lines, 64-bit node numbers) is taken whole, those as
# their first 4 KB, so that every kind of file still seeds the run. Without
# the cap the fuzzer grows inputs towards the largest file (300 KB) and
# runs about half as many of them.
# A failure keeps its input in $out/ (crash-*, timeout-*) and fails the step.
"$out/kwf_fuzz" -fork="$jobs" -max_total_time=60 -max_len=4096 -timeout=5 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" 2>&1 | tail -n 25
