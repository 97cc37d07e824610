#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ and runs each
# from its seed corpus in fuzz/corpus/<name>/ for at most RUNS executions
# and at most SECONDS seconds, whichever ends first, so that the run stays
# bounded (with the defaults, about three minutes on two cores besides the build).
#
# Usage: scripts/fuzz.sh [RUNS] [SECONDS]   (defaults 20000 and 60)
#
# A longer local run, for instance ten minutes per harness:
#   scripts/fuzz.sh 1000000000 600
# or one harness by hand, keeping what it learns in a folder of its own:
#   mkdir -p /tmp/found && build-fuzz/fuzz/cpftool_json_fuzzer -max_total_time=3600 \
#     -max_len=1000000 -dict=fuzz/cpftool_json.dict /tmp/found fuzz/corpus/cpftool_json
# An input that fails is written as ./crash-<hash>: fix the fault, add a
# unit test for it, and keep the input in fuzz/corpus/<name>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-20000}"
seconds="${2:-60}"
build="$root/build-fuzz"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMARK_FUZZ=ON -DVELMARK_BUILD_TESTS=OFF -DVELMARK_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

# The longest input each harness is given: a whole pattern file, exchange
# files up to twice a pattern, a full JSON dump.
max_len() {
  case "$1" in
    exchange) echo 4096 ;;
    cpftool_json) echo 1000000 ;;
    *) echo 200000 ;;
  esac
}

# Every harness in fuzz/ runs: one that was not built fails the run rather
# than leaving it shorter.
for source in "$root"/fuzz/*_fuzzer.cpp; do
  harness="$build/fuzz/$(basename "$source" .cpp)"
  if [ ! -x "$harness" ]; then
    echo "fuzzer $(basename "$harness") was not built (a library it needs is missing)" >&2
    exit 1
  fi
  name="$(basename "$harness" _fuzzer)"
  corpus="$root/fuzz/corpus/$name"
  options=(-runs="$runs" -max_total_time="$seconds" -seed=1 -max_len="$(max_len "$name")")
  if [ -f "$root/fuzz/$name.dict" ]; then
    options+=(-dict="$root/fuzz/$name.dict")
  fi
  work="$(mktemp -d)"
  echo "== fuzzing $name: at most $runs executions, $seconds seconds"
  # A failing input is written into the work folder, which is then kept.
  status=0
  (cd "$work" && "$harness" "${options[@]}" "$work" "$corpus" >"$work.log" 2>&1) || status=$?
  tail -n 3 "$work.log"
  if [ "$status" -ne 0 ]; then
    cat "$work.log" >&2
    echo "fuzzer $name failed; its input is in $work" >&2
    exit "$status"
  fi
  rm -rf "$work" "$work.log"
done
