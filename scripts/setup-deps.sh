#!/usr/bin/env bash
# Installs what building, running and testing the editor needs on Debian. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev zlib1g-dev libpng-dev libx11-dev
    libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libpg-query-dev libprotobuf-c-dev
    postgresql mariadb-server
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-format libclang-rt-dev
    fonts-liberation
    xvfb xauth xdotool xclip poppler-utils librsvg2-bin
    shared-mime-info desktop-file-utils appstream qt6-l10n-tools qt6-translations-l10n
    # The database tests: real engines, and the script that compares their catalogs.
    mariadb-client python3
)
# DuckDB comes for node from the npm registry; a node that brought its own npm is kept.
if ! command -v npm >/dev/null; then
    packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
