#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its seed corpus.
# Usage: scripts/fuzz.sh [seconds-per-target] [processes-per-target] [target...]
# A finding ends the run with status 1, the whole report and the reproducer's path.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
processes=${2:-1}
shift $(($# < 2 ? $# : 2))
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORLAN_FUZZ=ON -DVORLAN_BUILD_GUI=OFF -DVORLAN_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"${FUZZ_BUILD_JOBS:-$(nproc)}"
out=$PWD/build-fuzz/findings
mkdir -p "$out"
shopt -s nullglob
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for exe in build-fuzz/fuzz/*_fuzz; do targets+=("$(basename "$exe")"); done
fi
for name in "${targets[@]}"; do
    corpus=fuzz/corpus/${name%_fuzz}
    bash scripts/fuzz-run.sh "build-fuzz/fuzz/$name" "$corpus" "$seconds" "$processes" "$out"
done
