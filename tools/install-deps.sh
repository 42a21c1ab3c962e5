#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake g++ clang libclang-rt-14-dev python3 git
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev libx11-dev libstb-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
