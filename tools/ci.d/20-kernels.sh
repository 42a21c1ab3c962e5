#!/usr/bin/env bash
# The conversion kernels are generated: regenerate them into the tree and
# fail when the committed files differ from what the generator writes.
set -euo pipefail
python3 tools/kernelgen/kernelgen.py
git diff --exit-code -- bezier/kernels tests/bezier/test_kernels_rows.inc
untracked=$(git ls-files --others --exclude-standard -- bezier/kernels)
if [ -n "$untracked" ]; then
  echo "generated kernel files not committed:" >&2
  echo "$untracked" >&2
  exit 1
fi
echo "kernels: generated files up to date"
