#!/usr/bin/env bash
# Files the editor must refuse, and saves that cannot be made, with the real
# program: each one brings up a message, and nothing is lost. A file longer
# than a pattern file and a named pipe are refused on load; a save under a
# path whose folder is a file and a save onto a full disk (a file size limit)
# leave the old files as they were. The document loaded first is saved at
# the end, unchanged. An unknown code page in the environment is refused.
# Usage (inside an X server): odd_files_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor

new_fixture_file in.cpf 33
new_pattern_file long.cpf
printf 'x' >>long.cpf
mkfifo pipe.cpf
new_pattern_file keep.cpf
poke keep.cpf "$(name_offset 1)" 'Keep'
cp keep.cpf keep.orig

# dismiss_message PID: a message titled as the editor came up; OK it.
dismiss_message() {
  local box
  box=$(wait_new_window "$1" "Velmark English" "$known")
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  keys Return
  wait_window_gone "$box"
}

# A code page that names none the editor knows is refused before anything
# is shown, with the values it accepts; a timeout stands in for a window
# that would wait for a user.
if VELMARK_ANSI_CODEPAGE=cp932 timeout 30 "$VELMARK" 2>codepage.err; then :; fi
grep -q "VELMARK_ANSI_CODEPAGE=cp932 is not a code page.*use one of 874, 932" codepage.err ||
  fail "an unknown code page was not refused: $(cat codepage.err)"

"$VELMARK" &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
known=$(windows_of "$editor" "Velmark English")
editor_geometry "$wid"

click_rect 285 455 35 15                  # LOAD
choose_file "$editor" "Open" "$work/in.cpf"
for odd in long.cpf pipe.cpf; do
  click_rect 285 455 35 15                # LOAD
  choose_file "$editor" "Open" "$work/$odd"
  dismiss_message "$editor"
done

click_rect 285 435 35 15                  # SAVE
choose_file "$editor" "Save As" "$work/in.cpf/out.cpf"
dismiss_message "$editor"
[ -f in.cpf ] || fail "in.cpf is gone"

click_rect 285 435 35 15                  # SAVE
choose_file "$editor" "Save As" "$work/out.cpf" saved_whole "$work/out.cpf"
quit_editor "$editor" "$wid"
editor=""
cmp -s in.cpf out.cpf || fail "the refused loads changed the document"

# A disk with room for less than a pattern file. The editor's own writes stop
# at 100 KiB; its save over keep.cpf must leave keep.cpf whole.
(ulimit -f 100 && exec "$VELMARK") &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
known=$(windows_of "$editor" "Velmark English")
editor_geometry "$wid"
click_rect 285 435 35 15                  # SAVE
dialog=$(wait_window "$editor" "Save As")
# The dialog asks whether to replace keep.cpf once it has taken the name;
# keys typed before it settles can go astray, so the name is typed again
# when no question came within half the wait.
question=""
asked() {
  question=$(windows_of "$editor" "Save As" | tr ' ' '\n' | grep -vx "$dialog" | head -n 1)
  [ -n "$question" ]
}
for attempt in 1 2; do
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  replace_text "$work/keep.cpf"
  keys Return
  deadline=$((SECONDS + WAIT_SECONDS / 2))
  until asked || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  [ -z "$question" ] || break
  echo "no question after typing $work/keep.cpf (attempt $attempt)" >&2
done
[ -n "$question" ] || fail "the save dialog did not ask whether to replace keep.cpf"
answer_yes "$question"                    # replace it? Yes
wait_window_gone "$dialog"
dismiss_message "$editor"
quit_editor "$editor" "$wid"
editor=""
cmp -s keep.cpf keep.orig || fail "a failed save changed keep.cpf"
leftovers=$(find . -name '.*' ! -name .)  # temporary files are hidden
[ -z "$leftovers" ] || fail "a failed save left $leftovers"
echo "1 passed, 0 failed"
