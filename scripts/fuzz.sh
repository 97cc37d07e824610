#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ and runs each
# for a bounded number of executions, starting from the seed corpus in
# fuzz/corpus/<name>/. Usage: scripts/fuzz.sh [RUNS] (default 20000).
# For a longer local run: scripts/fuzz.sh 5000000, or run a harness by hand:
#   build-fuzz/fuzz/document_fuzzer -max_total_time=600 fuzz/corpus/document
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-20000}"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARK_FUZZ=ON -DVELMARK_BUILD_TESTS=OFF -DVELMARK_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
for harness in "$build"/fuzz/*_fuzzer; do
  name="$(basename "$harness" _fuzzer)"
  corpus="$root/fuzz/corpus/$name"
  work="$(mktemp -d)"
  echo "== fuzzing $name for $runs executions"
  "$harness" -runs="$runs" -seed=1 -max_len=200000 "$work" "$corpus" 2>&1 | tail -n 3
  rm -rf "$work"
done
