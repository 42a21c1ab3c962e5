#!/usr/bin/env bash
# Fuzzes the mesh and solution loaders and the geometry for 60 s, starting
# from the geometry corpus (meshes and solutions of the test-file sets).
set -euo pipefail
out="$(cd "${BUILD_DIR:-build}/.." && pwd)/build-fuzz-geom"
tools/fuzz/build_geom_fuzz.sh "$out"
rm -rf "$out/corpus"
python3 tools/fuzz/make_geom_corpus.py "$out/corpus"
export ASAN_OPTIONS=detect_leaks=1
# Inputs run in one process per core, four at most: opening a file under the
# address sanitizer costs milliseconds whatever its length (the handle alone
# is 2.6 MB), so more processes, not shorter inputs, run more of them.
jobs=$(nproc)
((jobs > 4)) && jobs=4
# The libraries' console lines are closed off (-close_fd_mask=1). A failure
# keeps its input in $out/ (crash-*, timeout-*) and fails the step.
"$out/geom_fuzz" -fork="$jobs" -max_total_time=60 -timeout=10 -rss_limit_mb=4096 -close_fd_mask=1 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" 2>&1 | tail -n 25
