#!/usr/bin/env bash
# The colour-map tables are generated from data committed with their
# generator: regenerate them and fail when the committed file differs.
set -euo pipefail
python3 tools/colormaps/make_colormaps.py
git diff --exit-code -- render/colormap_data.cpp
echo "colour maps: generated file up to date"
