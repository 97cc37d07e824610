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
# Wine makes the command line of a Windows program from our arguments in
# the locale's encoding: UTF-8, as the names below are written. Both
# programs then take code page 1252 for names inside the files.
export LC_ALL=C.UTF-8

# The inputs: a pattern file, two edits of it at different places (for
# diff and merge), old dumps in two code pages.
mkdir "$work/inputs"
gzip -dc "$fixtures/crafted.cpf.gz" >"$work/inputs/base.cpf"
gzip -dc "$fixtures/old-dump-1252.json.gz" >"$work/inputs/old-1252.json"
gzip -dc "$fixtures/old-dump-932.json.gz" >"$work/inputs/old-932.json"
poke() { # poke FILE OFFSET BYTE
  printf "\\x$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# The 1252 dump as Notepad's "Unicode" and Windows PowerShell 5.1's `>`
# write it: UTF-16 with a byte-order mark.
utf16() { # utf16 ENCODING MARK FILE
  { printf "$2"; iconv -f UTF-8 -t "$1" "$work/inputs/old-1252.json"; } >"$work/inputs/$3"
}
utf16 UTF-16LE '\xff\xfe' utf16le.json
utf16 UTF-16BE '\xfe\xff' utf16be.json
cp "$work/inputs/base.cpf" "$work/inputs/ours.cpf"
cp "$work/inputs/base.cpf" "$work/inputs/theirs.cpf"
poke "$work/inputs/ours.cpf" 2000 1a
poke "$work/inputs/theirs.cpf" 120000 0d
poke "$work/inputs/theirs.cpf" 120001 0a
cp "$work/inputs/base.cpf" "$work/inputs/edited.cpf"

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
  "build-utf16le|build utf16le.json -o built-utf16le.cpf"
  "build-utf16be|build utf16be.json -o built-utf16be.cpf"
  "diff-equal|diff base.cpf base.cpf"
  "diff|diff base.cpf theirs.cpf"
  "check|check base.cpf"
  "check-edited|check ours.cpf"
  "merge|merge base.cpf ours.cpf theirs.cpf -o merged.cpf"
  "merge-conflict|merge ours.cpf base.cpf ours.cpf -o merged2.cpf"
  "diff-json|diff --json base.cpf theirs.cpf"
  "check-many|check base.cpf ours.cpf theirs.cpf"
  "check-json|check --json base.cpf ours.cpf"
  "set|set patterns[*].conditions.weight=50 patterns[3].rows[5].type=Throw edited.cpf"
  "set-dry-run|set --dry-run --where type=Throw patterns[*].rows[*].dpad=Fw base.cpf"
  "set-refused|set patterns[0].conditions.weight=150 base.cpf"
  "find|find range_max>=0 weight<50 base.cpf theirs.cpf"
  "find-json|find --json type=Throw name~10 base.cpf"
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
# UTF-16 JSON builds what its UTF-8 original builds.
for order in le be; do
  cmp -s "$work/windows/built-1252.cpf" "$work/windows/built-utf16$order.cpf" ||
    { echo "FAIL cpftool.exe did not build UTF-16 ($order) JSON as its UTF-8 original"; failed=1; }
done
if [ "$failed" = 0 ]; then
  echo "cpftool.exe and cpftool agree on ${#commands[@]} commands and their output files"
fi

#------------------------------------------------------------------------------
# File names: in any script, with a space, in a folder given by its absolute
# path, and past the 260 characters where Windows stops paths that do not
# ask for more. Each name runs dump -o, build -o and check; each must give
# the statuses and bytes that plain ASCII names give, on both systems. The
# Windows side is given its paths with backslashes, as a user types them.
long="Длинная папка с именем из шестидесяти знаков для проверки путей"
long_path="$long 1/$long 2/$long 3/$long 4/$long 5"
absolute="$work/names-SIDE/Mod Tools Ärger 改造"
names=(
  "ascii|base.cpf|dump.json"
  "accented|café.cpf|café.json"
  "space in -o|base.cpf|Ärger out.json"
  "Cyrillic folder|Папка/boss.cpf|Папка/boss.json"
  "Japanese|データ.cpf|データ.json"
  "absolute|$absolute/boss.cpf|$absolute/boss.json"
  "long|$long_path/boss.cpf|$long_path/boss.json"
)
[ "$(printf '%s' "$long_path/boss.cpf" | wc -m)" -gt 260 ] ||
  { echo "FAIL the long path is not longer than 260 characters"; failed=1; }

name_side() { # name_side SIDE PROGRAM...
  local side=$1
  shift
  local folder="$work/names-$side"
  mkdir -p "$folder"
  local index=0
  for entry in "${names[@]}"; do
    IFS='|' read -r label input output <<<"$entry"
    input=${input//SIDE/$side}
    output=${output//SIDE/$side}
    (cd "$folder" && mkdir -p "$(dirname "$input")" && cp "$work/inputs/base.cpf" "$input")
    if [ "$side" = windows ]; then
      # Z: is the root of the Linux file system in a Wine prefix.
      [[ $input == /* ]] && input="Z:$input" && output="Z:$output"
      input=${input//\//\\}
      output=${output//\//\\}
    fi
    local run=$folder/run-$index
    index=$((index + 1))
    local status=0
    (cd "$folder" && "$@" dump "$input" -o "$output" >"$run.dump.out" 2>"$run.dump.err") || status=$?
    echo "$status" >"$run.dump.status"
    status=0
    (cd "$folder" && "$@" build "$output" -o "$output.cpf" >"$run.build.out" 2>"$run.build.err") ||
      status=$?
    echo "$status" >"$run.build.status"
    status=0
    (cd "$folder" && "$@" check "$input" >"$run.check.out" 2>"$run.check.err") || status=$?
    echo "$status" >"$run.check.status"
  done
}

name_side linux "$linux"
name_side windows wine "$windows"

index=0
for entry in "${names[@]}"; do
  IFS='|' read -r label input output <<<"$entry"
  for side in linux windows; do
    folder=$work/names-$side
    out=${output//SIDE/$side}
    [[ $out == /* ]] || out=$folder/$out
    for step in dump build check; do
      for suffix in status out; do
        file=$folder/run-$index.$step.$suffix
        if ! cmp -s "$file" "$work/names-$side/run-0.$step.$suffix" ||
          ! cmp -s "$file" "$work/names-linux/run-$index.$step.$suffix"; then
          echo "FAIL $side, $label: $step $suffix differs from the ASCII name's or Linux's"
          head -c 300 "$folder/run-$index.$step.err" || true
          failed=1
        fi
      done
    done
    cmp -s "$out" "$work/linux/dump.json" ||
      { echo "FAIL $side, $label: the JSON written is not the ASCII name's"; failed=1; }
    cmp -s "$out.cpf" "$work/inputs/base.cpf" ||
      { echo "FAIL $side, $label: the file built is not the input"; failed=1; }
  done
  index=$((index + 1))
done
[ "$(cat "$work/names-windows/run-0.check.status")" = 1 ] ||
  { echo "FAIL check of the ASCII name did not report its findings"; failed=1; }
if [ "$failed" = 0 ]; then
  echo "cpftool.exe and cpftool agree on ${#names[@]} kinds of file name"
fi

# Help: /? as Windows programs are asked, and the code page said as this
# system gives it, not by variables Windows users do not have.
wine "$windows" --help >"$work/help.out" 2>&1 || true
wine "$windows" '/?' >"$work/slash-help.out" 2>&1 || true
grep -q "else the system's ANSI code page" "$work/help.out" ||
  { echo "FAIL cpftool.exe --help does not say the code page is the system's"; failed=1; }
! grep -q "LC_ALL" "$work/help.out" ||
  { echo "FAIL cpftool.exe --help names the locale's variables"; failed=1; }
cmp -s "$work/help.out" "$work/slash-help.out" ||
  { echo "FAIL cpftool.exe /? is not --help"; failed=1; }
exit "$failed"
