#!/usr/bin/env bash
# Builds the planted fuzz target with the fuzzing flags and runs it through the runner: the run
# must fail, show the sanitizer's report and name a reproducer that exists.
# Usage: planted_finding_test.sh CLANG++ SOURCE-DIR WORK-DIR FLAG...
set -uo pipefail
cxx=$1 src=$2 work=$3
shift 3
rm -rf "$work" && mkdir -p "$work/corpus"
printf '\x01\x00\x00\x00' >"$work/corpus/seed"
"$cxx" -std=c++20 -g "$@" -fsanitize=fuzzer "$src/tests/fuzz/planted_finding_fuzz.cpp" \
    -o "$work/planted_fuzz" || { echo "cannot build the planted target"; exit 1; }
bash "$src/scripts/fuzz-run.sh" "$work/planted_fuzz" "$work/corpus" 30 1 "$work/out" \
    >"$work/stdout" 2>"$work/stderr"
status=$?
cat "$work/stdout" "$work/stderr"
fail() { echo "FAIL: $*"; exit 1; }
[ $status -eq 1 ] || fail "the runner ended with $status instead of 1"
grep -q "runtime error: signed integer overflow" "$work/stderr" || fail "no report shown"
reproducer=$(sed -n 's/^reproducer: //p' "$work/stderr")
[ -n "$reproducer" ] || fail "no reproducer named"
[ -f "$reproducer" ] || fail "the reproducer $reproducer does not exist"
echo "ok: $reproducer"
