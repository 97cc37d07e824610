#!/usr/bin/env bash
# Runs a short session of the real editor under Valgrind's memcheck in an X
# server (Xvfb), driven with xdotool: load a file, pick a pattern and a row,
# type a value, copy and paste a row and a pattern, carry a row and a
# pattern through the exchange files, undo and redo the last paste, save,
# close with Yes. The saved file
# must hold exactly those changes, and memcheck must report no error and no
# definitely lost block. Suppressions (scripts/valgrind.supp) cover only
# causes inside the libraries under the program, named down to the library
# function at fault. Uses the normal build in build/ (built if needed).
#
# Usage: scripts/valgrind.sh   (about half a minute on two cores, after the build)
# The editor's log is left in build/valgrind/memcheck.PID.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" != "--inside" ]; then
  export QT_QPA_PLATFORM=xcb
  VELMARK_BUILD_DIR="$root/build" "$root/scripts/build.sh"
  mkdir -p "$root/build/valgrind"
  rm -f "$root/build/valgrind"/memcheck.*.log
  exec "$root/tests/e2e/in_xvfb.sh" 1800x1024x24 bash "$0" --inside \
    "$root/build/entry/velmark" "$root/build/tools/cpftool/cpftool" "$root/build/valgrind"
fi

VELMARK=$2
CPFTOOL=$3
LOGS=$4  # memcheck.PID.log for the editor and any process it forks
# Everything runs some twenty times slower under memcheck.
export WAIT_SECONDS=${WAIT_SECONDS:-180}
export SETTLE_SECONDS=${SETTLE_SECONDS:-5}
. "$root/tests/e2e/lib.sh"
readonly MEMCHECK_FAILED=42

work=$(mktemp -d)
# Recovery copies of the editor go here, never among the user's.
XDG_STATE_HOME="$work/.state"
export XDG_STATE_HOME
trap '[ -z "${editor:-}" ] || kill "$editor" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# The fixture: pattern 5 named "Five" whose row 2 is an "A".
new_pattern_file in.cpf
poke in.cpf "$(name_offset 5)" 'Five'
poke in.cpf "$(row_offset 5 2)" '\x07'

# Two things under the program that memcheck can't follow are switched off
# rather than suppressed: the regular-expression JIT (its generated code has
# no symbols to match) and D-Bus, which the editor does not use and whose
# autolaunch forks a copy of the process.
export QT_ENABLE_REGEXP_JIT=0
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
valgrind --tool=memcheck --error-exitcode=$MEMCHECK_FAILED --leak-check=full \
  --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=40 --gen-suppressions=all \
  --suppressions="$root/scripts/valgrind.supp" --log-file="$LOGS/memcheck.%p.log" "$VELMARK" &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
editor_geometry "$wid"

# select_in LIST_X INDEX: entry INDEX of the pattern (20) or command (120) list.
select_in() {
  local i downs=()
  for ((i = 0; i < $2; i++)); do downs+=(Down); done
  click_du "$1" 35
  keys Home "${downs[@]}"
}

# pattern_row PATTERN ROW
pattern_row() {
  select_in 20 "$1"
  select_in 120 "$2"
}

click_rect 285 455 35 15                  # LOAD
choose_file "$editor" "Open" "$work/in.cpf"
pattern_row 5 2
click_rect 210 65 25 12                   # params[0]
replace_text 1234
click_rect 142 0 25 10                    # row Copy
select_in 120 4
click_rect 142 14 25 10                   # row Paste
click_rect 40 0 25 10                     # pattern Copy
select_in 20 9
click_rect 70 0 25 10                     # pattern Paste over pattern 9
pattern_row 9 2
click_rect 172 0 25 10                    # row CopyF
select_in 120 7
click_rect 172 14 25 10                   # row PasteF
click_rect 40 14 25 10                    # pattern CopyF
pattern_row 11 0
click_rect 70 14 25 10                    # pattern PasteF over pattern 11
keys ctrl+z ctrl+y                        # undone and redone: the same bytes
click_rect 285 435 35 15                  # SAVE
choose_file "$editor" "Save As" "$work/out.cpf"

xdotool windowfocus --sync "$wid" 2>/dev/null || true
keys Escape
answer_yes "$(wait_window "$editor" "Quit")"
status=0
timeout "$WAIT_SECONDS" tail --pid="$editor" -f /dev/null || fail "the editor did not exit"
wait "$editor" || status=$?
log="$LOGS/memcheck.$editor.log"
editor=""

echo "memcheck: $(grep -E 'ERROR SUMMARY|definitely lost' "$log" | sed 's/^==[0-9]*== *//' | paste -sd ';')"
[ "$status" -ne "$MEMCHECK_FAILED" ] || fail "memcheck found errors; see $log"
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"

# Row 2 of pattern 5 copied to its row 4, the pattern copied over pattern 9,
# its row 2 carried to row 7 through vmscpy.tmp, then the whole pattern over
# pattern 11 through vmccpy.tmp.
expect_diff in.cpf out.cpf "$(cat <<'TXT'
pattern 5 row 2 params[0]: 0 -> 1234
pattern 5 row 4 type: 0 "Do Nothing" -> 7 "A"
pattern 5 row 4 params[0]: 0 -> 1234
pattern 9 row 2 type: 0 "Do Nothing" -> 7 "A"
pattern 9 row 2 params[0]: 0 -> 1234
pattern 9 row 4 type: 0 "Do Nothing" -> 7 "A"
pattern 9 row 4 params[0]: 0 -> 1234
pattern 9 row 7 type: 0 "Do Nothing" -> 7 "A"
pattern 9 row 7 params[0]: 0 -> 1234
pattern 11 row 2 type: 0 "Do Nothing" -> 7 "A"
pattern 11 row 2 params[0]: 0 -> 1234
pattern 11 row 4 type: 0 "Do Nothing" -> 7 "A"
pattern 11 row 4 params[0]: 0 -> 1234
pattern 11 row 7 type: 0 "Do Nothing" -> 7 "A"
pattern 11 row 7 params[0]: 0 -> 1234
TXT
)"
echo "memcheck session passed"
