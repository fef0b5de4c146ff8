#!/usr/bin/env bash
# Runs one libFuzzer program over a copy of its seed corpus for a bounded time.
# Usage: scripts/fuzz-run.sh PROGRAM CORPUS SECONDS PROCESSES OUT-FOLDER
# On a finding: prints the whole report (without the progress lines), the reproducer's path
# and how to run it again, and exits with 1. Otherwise prints the executions done.
set -uo pipefail
exe=$1 corpus=$2 seconds=$3 processes=$4 out=$5
name=$(basename "$exe")
mkdir -p "$out"
log=$out/$name.log
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
args=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
    -artifact_prefix="$out/$name-")
if [ "$processes" -gt 1 ]; then
    args+=(-fork="$processes")
fi
echo "-- $name for ${seconds}s in $processes process(es), log $log"
"$exe" "${args[@]}" "$work" >"$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
    grep -v -E '^#[0-9]+' "$log" >&2
    reproducer=$(sed -n -E 's/.*Test unit written to (.*)$/\1/p' "$log" | tail -n 1)
    echo "FUZZING FOUND A FAULT in $name (status $status)" >&2
    if [ -n "$reproducer" ]; then
        echo "reproducer: $reproducer" >&2
        echo "run again:  $exe $reproducer" >&2
    else
        echo "no reproducer was written; the whole log is $log" >&2
    fi
    exit 1
fi
# The executions: the final statistics of one process, or the last progress line of several.
runs=$(sed -n -E 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
if [ -z "$runs" ]; then
    runs=$(sed -n -E 's/^#([0-9]+).*/\1/p' "$log" | tail -n 1)
fi
echo "$name: ${runs:-0} executions, no findings"
