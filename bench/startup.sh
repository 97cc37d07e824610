#!/usr/bin/env bash
# bench/startup.sh BUILD_DIR [RUNS] [RSS_RUNS]
#
# Start-up of the real editor beside its floors, in the X server of
# $DISPLAY: from exec until the "Velmark English" dialog is mapped and
# painted (bench/startup_probe waits on X events for it), for velmark, the
# direct-Qt program with the same widgets, and an empty Qt dialog; the three
# alternate, RUNS times. Then RSS_RUNS runs of each under /usr/bin/time -v
# for the peak resident set size. Prints medians and ratios.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-30}
rss_runs=${3:-5}
probe="$build/bench/startup_probe"
title="Velmark English"
export QT_QPA_PLATFORM=xcb
. "$(dirname "$0")/startup_lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

programs=(velmark direct empty)
command_of() {
  case $1 in
    velmark) echo "$build/entry/velmark" ;;
    direct) echo "$build/bench/direct_dialog" ;;
    empty) echo "$build/bench/direct_dialog --empty" ;;
  esac
}

measure_startups "$runs" "${programs[@]}"

for ((i = 0; i < rss_runs; i++)); do
  for name in "${programs[@]}"; do
    # shellcheck disable=SC2046
    "$probe" "$title" /usr/bin/time -v -o time.txt $(command_of "$name") >/dev/null
    awk -F': ' '/Maximum resident set size/ {print $2}' time.txt >>"$name.kb"
  done
done

for name in "${programs[@]}"; do
  printf 'startup_ms %s %s\n' "$name" "$(median "$name.ms")"
done
for name in "${programs[@]}"; do
  printf 'peak_rss_mib %s %s\n' "$name" "$(awk '{printf "%.1f\n", $1 / 1024}' <<<"$(median "$name.kb")")"
done
echo "runs $runs rss_runs $rss_runs"
