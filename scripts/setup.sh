#!/usr/bin/env bash
# Installs the Debian 12 packages that Quorvane needs and are missing, then
# configures and builds the project in ./build. Run as root (or with sudo
# available) on a fresh machine; on a machine that has everything it only
# builds.
#
#   scripts/setup.sh [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  zlib1g-dev libisal-dev libcli11-dev libboost-math-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  xvfb xauth fonts-dejavu-core gzip
  codonw emboss help2man bash-completion snakemake
  python3-biopython python-biopython-doc python3-pandas
)
if [[ -n "${QUORVANE_EXTRA_PACKAGES:-}" ]]; then
  read -r -a extra <<<"$QUORVANE_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_GUI=ON -DQUORVANE_BUILD_TESTS=ON "$@"
cmake --build build -j"$(nproc)"
