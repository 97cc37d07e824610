# Sourced by the start-up benchmarks. The caller defines command_of NAME
# (the command line that starts program NAME) and sets $probe and $title.

# measure_startups RUNS NAME...: one start of each program to warm files and
# fonts (not counted), then RUNS rounds in which the programs alternate,
# each start's milliseconds appended to NAME.ms.
measure_startups() {
  local runs=$1 name i
  shift
  for name in "$@"; do
    # shellcheck disable=SC2046
    "$probe" "$title" $(command_of "$name") >/dev/null
  done
  for ((i = 0; i < runs; i++)); do
    for name in "$@"; do
      # shellcheck disable=SC2046
      "$probe" "$title" $(command_of "$name") >>"$name.ms"
    done
  done
}

median() {
  sort -n "$1" | awk '{v[NR] = $1} END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
