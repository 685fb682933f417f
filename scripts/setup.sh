#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures
# and builds into ./build. Shared by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(qtbase5-dev libqt5sql5-sqlite libqt5webkit5-dev libzeroc-ice-dev zeroc-ice-compilers
          libhtmlcxx-dev libcurl4-openssl-dev xvfb xauth fonts-wqy-microhei qttranslations5-l10n cmake g++ pkg-config
          python3 python3-phonenumbers)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_type="${BUILD_TYPE:-Release}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build build -j"$(nproc)"
