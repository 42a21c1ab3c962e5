#!/usr/bin/env bash
# Fuzzes the readers of the view-state file and of the parameter file for
# 60 s, starting from one file of each kind with every keyword.
set -euo pipefail
out="$(cd "${BUILD_DIR:-build}/.." && pwd)/build-fuzz-text"
tools/fuzz/build_text_fuzz.sh "$out"
rm -rf "$out/corpus"
mkdir -p "$out/corpus"
printf 'WindowSize\n800 600\nCenter\n0.1 0.2 0.3\nRotation\n1 0 0 0\nAxis\n0 0 1\n'\
'Translation\n0 0 -2\nShowCutPlane\n1\nCutPlaneEquation\n1 0 0 0.5\nFovy\n30\nSolOn\n1\n'\
'IsoOn\n0\nPalOn\n1\nLineOn\n1\nTessOn\n0\nTessLevel\n8\nShaMod\n2\nRenMod\n5\n'\
'WireSiz\n1.5\nNumberOfHiddenObjects\n2\nTriangle  1\nEdge  4\n' >"$out/corpus/view.data"
printf 'cutplane 1 0.5 0 0 1 0 0\nnumberofsubisolines 4\nisolines 3 -1 0 0.5\n'\
'isolineswidth 2.5\npalette 0 1 2 3 4\ndisplayfield 2\nboundingbox 0 1 0 2 0 3\n'\
'colormap viridis\n' >"$out/corpus/mesh.orvex"
export ASAN_OPTIONS=detect_leaks=1
# Inputs run in one process per core, four at most.
jobs=$(nproc)
((jobs > 4)) && jobs=4
# The readers' console lines are closed off (-close_fd_mask=1). A failure
# keeps its input in $out/ (crash-*, timeout-*) and fails the step.
"$out/text_fuzz" -fork="$jobs" -max_total_time=60 -timeout=5 -rss_limit_mb=4096 -max_len=65536 -close_fd_mask=1 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" 2>&1 | tail -n 25
