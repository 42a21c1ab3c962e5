#!/usr/bin/env bash
# The bundled curved sample must be what its generator writes.
set -euo pipefail
python3 tools/sample/make_sample.py
git diff --exit-code -- samples/ring.mesh samples/ring.sol samples/ring.data
