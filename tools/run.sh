#!/usr/bin/env bash
# Installs what is missing, builds into build/ and shows the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build
cmake --build build -j "$(nproc)"
build/belune-probe kwf samples/cube.meshb
