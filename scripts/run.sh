#!/usr/bin/env bash
# Builds the editor in build/ and opens the example star schema with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vorlan
exec ./build/vorlan "${@:-examples/sales.pmo}"
