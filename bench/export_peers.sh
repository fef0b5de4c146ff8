#!/usr/bin/env bash
# Times `vorlan --export` beside the peer programs' own command-line exports of the same
# generated star schema, in one run on one machine. Needs the peers' harness (PEERS, default
# ../shared/peers next to the checkout) and `apt-get install dia pgmodeler time`.
# Usage: bench/export_peers.sh [SIZES] ; results in $WORK/results/summary-latest.md
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
peers=${PEERS:-$root/../shared/peers}
sizes=${1:-"1000 5000"}
export WORK=${WORK:-/tmp/peerbench}

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLAN_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target vorlan >/dev/null

tasks=$(mktemp)
trap 'rm -f "$tasks"' EXIT
for fmt in svg png; do
    printf 'vorlan\t%s\t%s --export {out} {models}/star_{n}.pmo\n' "$fmt" "$root/build-release/vorlan" >>"$tasks"
done

EXTRA_GEN="python3 $peers/gen_pmo.py {n} {models}" EXTRA_TASKS=$tasks \
    SIZES="$sizes" TOOLS=${TOOLS:-dia} bash "$peers/run_peers.sh"
cat "$WORK/results/summary-latest.md"
