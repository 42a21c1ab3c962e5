#!/usr/bin/env bash
# Every CMakeLists.txt names its sources: a C++ file that no build file
# (or, for the fuzz targets, no build script) names is never compiled.
set -euo pipefail
missing=0
while IFS= read -r f; do
  name=$(basename "$f")
  if ! git grep -q -F -e "$name" -- '*CMakeLists.txt' 'tools/fuzz/*.sh'; then
    echo "not in any build file: $f"
    missing=1
  fi
done < <(git ls-files '*.cpp' '*.c')
[ "$missing" -eq 0 ]
echo "sources: every C++ file is named by a build file"
