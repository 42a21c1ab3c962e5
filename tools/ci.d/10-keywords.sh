#!/usr/bin/env bash
# The committed keyword table must be what the generator makes from its input.
set -euo pipefail
python3 tools/keywords/gen_keywords.py
git diff --exit-code -- kwfile/kwf_keywords.cpp
