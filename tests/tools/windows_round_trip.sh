#!/usr/bin/env bash
# windows_round_trip.sh LINUX_CPFTOOL WINDOWS_CPFTOOL FIXTURES: runs the same
# cpftool commands on the same inputs with the Linux build and with the
# Windows build (under Wine), and requires the same exit status, the same
# bytes on standard output and the same output files, byte for byte.
set -euo pipefail
linux=$1
windows=$2
fixtures=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inputs: a pattern file, two edits of it at different places (for
# diff and merge), old dumps in two code pages.
mkdir "$work/inputs"
gzip -dc "$fixtures/crafted.cpf.gz" >"$work/inputs/base.cpf"
gzip -dc "$fixtures/old-dump-1252.json.gz" >"$work/inputs/old-1252.json"
gzip -dc "$fixtures/old-dump-932.json.gz" >"$work/inputs/old-932.json"
poke() { # poke FILE OFFSET BYTE
  printf "\\x$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cp "$work/inputs/base.cpf" "$work/inputs/ours.cpf"
cp "$work/inputs/base.cpf" "$work/inputs/theirs.cpf"
poke "$work/inputs/ours.cpf" 2000 1a
poke "$work/inputs/theirs.cpf" 120000 0d
poke "$work/inputs/theirs.cpf" 120001 0a

# Each command: a name and its arguments; "<FILE" as the last word feeds
# FILE to standard input.
commands=(
  "dump-stdout|dump base.cpf"
  "dump-file|dump base.cpf -o dump.json"
  "dump-pattern|dump base.cpf --pattern 7"
  "dump-stdin|dump - <base.cpf"
  "build-1252|build old-1252.json -o built-1252.cpf"
  "build-932|build old-932.json -o built-932.cpf"
  "build-stdin|build - -o built-stdin.cpf <old-1252.json"
  "diff-equal|diff base.cpf base.cpf"
  "diff|diff base.cpf theirs.cpf"
  "check|check base.cpf"
  "check-edited|check ours.cpf"
  "merge|merge base.cpf ours.cpf theirs.cpf -o merged.cpf"
  "merge-conflict|merge ours.cpf base.cpf ours.cpf -o merged2.cpf"
)

run_side() { # run_side NAME PROGRAM...
  local side=$1
  shift
  local folder="$work/$side"
  cp -r "$work/inputs" "$folder"
  for entry in "${commands[@]}"; do
    local name=${entry%%|*}
    local words=(${entry#*|})
    local input=/dev/null
    if [[ ${words[-1]} == \<* ]]; then
      input="$folder/${words[-1]#<}"
      unset 'words[-1]'
    fi
    local status=0
    (cd "$folder" && "$@" "${words[@]}" <"$input" >"$folder/$name.out" 2>"$folder/$name.err") ||
      status=$?
    echo "$status" >"$folder/$name.status"
  done
}

run_side linux "$linux"
run_side windows wine "$windows"

failed=0
for entry in "${commands[@]}"; do
  name=${entry%%|*}
  for suffix in status out; do
    if ! cmp -s "$work/linux/$name.$suffix" "$work/windows/$name.$suffix"; then
      echo "FAIL $name: $suffix differs (Linux $(wc -c <"$work/linux/$name.$suffix") bytes," \
        "Windows $(wc -c <"$work/windows/$name.$suffix") bytes)"
      cmp "$work/linux/$name.$suffix" "$work/windows/$name.$suffix" | head -n 3 || true
      head -c 300 "$work/windows/$name.err" || true
      failed=1
    fi
  done
done
# Every file a command wrote.
for file in "$work/linux"/*.cpf "$work/linux"/*.json; do
  base=$(basename "$file")
  if ! cmp -s "$file" "$work/windows/$base"; then
    echo "FAIL output file $base differs"
    failed=1
  fi
done
# The runs must have done something: the dump is not empty, the build wrote.
[ -s "$work/linux/dump-stdout.out" ] || { echo "FAIL the Linux dump is empty"; failed=1; }
[ "$(cat "$work/linux/build-1252.status")" = 0 ] || { echo "FAIL the Linux build failed"; failed=1; }
if [ "$failed" = 0 ]; then
  echo "cpftool.exe and cpftool agree on ${#commands[@]} commands and their output files"
fi
exit "$failed"
