#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its seed corpus.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORLAN_FUZZ=ON -DVORLAN_BUILD_GUI=OFF -DVORLAN_BUILD_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)"
shopt -s nullglob
for exe in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$exe")
    corpus=fuzz/corpus/${name%_fuzz}
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "-- $name for ${seconds}s"
    "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$work" 2>&1 | tail -n 15
    rm -rf "$work"
done
