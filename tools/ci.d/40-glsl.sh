#!/usr/bin/env bash
# The generated regions of the stage files (the lattice tables and Bernstein
# code from the library's node orderings, the copies of shared code) must be
# what belune-glslgen writes: regenerate them and fail on any difference.
set -euo pipefail
build="${BUILD_DIR:-build}"
cmake --build "$build" --target belune-glslgen >/dev/null
"$build/belune-glslgen" .
git diff --exit-code -- glsl
echo "glsl: generated stage code up to date"
