#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/ (or $VELMARK_BENCH_DIR)
# and runs them: file and document operations, cpftool in bulk, the interaction paths
# offscreen and in Xvfb, and the start-up of the whole program in Xvfb, on
# Linux and (velmark.exe, built into build-bench-windows/) under Wine.
# Every figure stands beside its floor measured in the same run; the last
# lines are a table of the ratios (also in build-bench/results/). Takes
# a few minutes; scripts/test.sh never runs it.
#
#   VELMARK_BENCH_PROCESSES    runs of each benchmark program (default 3)
#   VELMARK_BENCH_REPETITIONS  Google Benchmark repetitions a run (default 5)
#   VELMARK_BENCH_MIN_TIME     seconds each repetition runs at least (default 0.15)
#   VELMARK_STARTUP_RUNS       start-up runs of each program (default 30)
#   VELMARK_WINE_STARTUP_RUNS  start-up runs of each program under Wine (default 20)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_BENCH_DIR:-$root/build-bench}"
processes="${VELMARK_BENCH_PROCESSES:-3}"
repetitions="${VELMARK_BENCH_REPETITIONS:-5}"
min_time="${VELMARK_BENCH_MIN_TIME:-0.15}"
startup_runs="${VELMARK_STARTUP_RUNS:-30}"
wine_startup_runs="${VELMARK_WINE_STARTUP_RUNS:-20}"
windows_build="${VELMARK_BENCH_WINDOWS_DIR:-$root/build-bench-windows}"
screen=2000x1100x24  # room for both dialogs side by side
# An X server of its own, on a display number no other run can take.
in_xvfb() { "$root/tests/e2e/in_xvfb.sh" "$screen" "$@"; }
"$root/scripts/install-deps.sh"

echo "== build (Release) in $build"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMARK_BENCH=ON \
  -DVELMARK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target velmark file_bench cpftool_bench ui_bench direct_dialog startup_probe

echo "== build of velmark.exe and its floor in $windows_build"
VELMARK_WINDOWS_BUILD_DIR="$windows_build" VELMARK_BUILD_TARGETS="velmark cpftool direct_dialog format_descriptions" \
  "$root/scripts/build-windows.sh" -DVELMARK_BENCH=ON -DVELMARK_BUILD_TESTS=OFF >/dev/null

results="$build/results"
mkdir -p "$results"
rm -f "$results"/*.csv
# Repetitions of all the benchmarks of a program run in a random order, so
# that a slow spell of the machine falls on the editor and on its floor alike;
# many short ones rather than a few long ones, so that such a spell is shared
# out more finely. Each program runs several times, as processes of their
# own: how a process happens to lie in memory can make one side slower for
# the whole of that process, and the ratios take the median over them.
options=(--benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time"
  --benchmark_enable_random_interleaving=true
  --benchmark_report_aggregates_only=true --benchmark_out_format=csv)
# run_each NAME COMMAND...: COMMAND once per process, each writing NAME.N.csv.
run_each() {
  local name=$1
  shift
  for ((p = 1; p <= processes; p++)); do
    "$@" "${options[@]}" --benchmark_out="$results/$name.$p.csv"
  done
}

echo "== files and document operations"
# The files go into a folder of the current directory: the build's disk.
(cd "$build" && run_each file bench/file_bench)

echo "== cpftool dump and build of a random file"
(cd "$build" && run_each cpftool bench/cpftool_bench)

echo "== interaction, offscreen"
run_each ui_offscreen env QT_QPA_PLATFORM=offscreen "$build/bench/ui_bench"

echo "== interaction, Xvfb"
run_each ui_xvfb in_xvfb env QT_QPA_PLATFORM=xcb "$build/bench/ui_bench"

echo "== start-up, Xvfb ($startup_runs runs each)"
in_xvfb bash "$root/bench/startup.sh" "$build" "$startup_runs" \
  | tee "$results/startup.txt"

echo "== start-up under Wine, Xvfb ($wine_startup_runs runs each)"
in_xvfb bash "$root/bench/startup_windows.sh" "$windows_build" "$build/bench/startup_probe" \
  "$wine_startup_runs" | tee "$results/startup_windows.txt"

echo "== ratios (median beside median)"
{
  echo "| figure | where | velmark | floor | ratio | goal |"
  echo "|---|---|---|---|---|---|"
  awk -v where=- -f "$root/bench/ratios.awk" "$results"/file.*.csv
  awk -v where=- -f "$root/bench/ratios.awk" "$results"/cpftool.*.csv
  awk -v where=offscreen -f "$root/bench/ratios.awk" "$results"/ui_offscreen.*.csv
  awk -v where=Xvfb -f "$root/bench/ratios.awk" "$results"/ui_xvfb.*.csv
  awk -v where=Xvfb -f "$root/bench/ratios.awk" "$results/startup.txt"
  awk -v where=Wine -f "$root/bench/ratios.awk" "$results/startup_windows.txt"
} | tee "$results/ratios.md"
