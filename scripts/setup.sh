#!/usr/bin/env bash
# Installs what the build needs on a Debian machine, when it is missing.
set -euo pipefail
need=()
for pkg in g++ cmake ninja-build qt6-base-dev qt6-charts-dev libgtest-dev libgmock-dev libbenchmark-dev \
           libgl-dev fonts-dejavu-core clang libclang-rt-14-dev libfftw3-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
