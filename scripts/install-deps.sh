#!/usr/bin/env bash
# Installs the Debian packages Tarvel needs to build, test and run, when any is missing.
# `scripts/install-deps.sh loaders` also installs what tests/loaders/run.sh needs: Node.js,
# the npm packages pinned in tests/loaders/package-lock.json (into tests/loaders/node_modules)
# and libtiled with its Qt 5 headers.
set -euo pipefail
loaders=0
if [ "${1:-}" = loaders ]; then
    loaders=1
fi

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools libgl-dev
    libgtest-dev libbenchmark-dev zlib1g-dev libzstd-dev libdeflate-dev
    clang libclang-rt-dev valgrind
    xvfb xauth fonts-nanum openbox x11-utils
    desktop-file-utils shared-mime-info tiled pngcheck locales git
    python3 python3-pil
)
if [ $loaders -eq 1 ]; then
    packages+=(libtiled-dev qtbase5-dev)
    # Any Node.js with npm will do, Debian's or another's.
    command -v npm >/dev/null || packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing Debian packages: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ $loaders -eq 1 ]; then
    folder=$(cd "$(dirname "$0")/../tests/loaders" && pwd)
    # Once per lockfile: the copy beside the packages says which lockfile they are from.
    if ! cmp -s "$folder/package-lock.json" "$folder/node_modules/.installed-lock.json"; then
        echo "Installing the loader tests' npm packages"
        npm ci --prefix "$folder" --no-audit --no-fund
        cp "$folder/package-lock.json" "$folder/node_modules/.installed-lock.json"
    fi
fi
