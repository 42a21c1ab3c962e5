#!/usr/bin/env bash
# The Bernstein evaluation code of the face stages is generated from the
# library's node orderings: regenerate it and fail when the committed stage
# files differ from what the generator writes.
set -euo pipefail
build="${BUILD_DIR:-build}"
cmake --build "$build" --target belune-glslgen >/dev/null
"$build/belune-glslgen" .
git diff --exit-code -- glsl
echo "lattice: generated stage code up to date"
