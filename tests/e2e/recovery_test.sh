#!/usr/bin/env bash
# Work that was not saved survives the end of the editor from outside: one
# row of the table at the end for each way it can end (killed once the
# recovery copy is written, SIGTERM and SIGHUP at once after typing, its
# window destroyed by the display). Each time the next start offers the
# work; Yes shows it unsaved over the untouched file, and Ctrl+S then saves
# exactly what was typed. No at the offer forgets the copy.
# Usage (inside an X server): recovery_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor

new_pattern_file in.cpf
poke in.cpf 0 '\x32'
cp in.cpf in.orig

copies() {
  ls "$XDG_STATE_HOME"/velmark/recovery-*.vmr 2>/dev/null | wc -l
}

# copies_are N: for wait_until, which runs it again at each try.
copies_are() {
  [ "$(copies)" -eq "$1" ]
}

# start_and_type: starts the editor on in.cpf and types 4321 into params[0]
# of pattern 0, row 0, leaving it unstored.
start_and_type() {
  "$VELMARK" "$work/in.cpf" &
  editor=$!
  wid=$(wait_window "$editor" "in.cpf - Velmark English")
  editor_geometry "$wid"
  click_rect 210 65 25 12
  replace_text 4321
  title_is "$wid" "in.cpf* - Velmark English"
}

# end_by HOW: ends the editor from outside; it must be gone within the wait.
end_by() {
  case "$1" in
    kill)
      # The copy is written within seconds of the change, off the keystroke.
      wait_until "a recovery copy" copies_are 1
      kill -KILL "$editor" ;;
    term) kill -TERM "$editor" ;;
    hup) kill -HUP "$editor" ;;
    destroy) xdotool windowclose "$wid" ;;
  esac
  timeout "$WAIT_SECONDS" tail --pid="$editor" -f /dev/null || fail "$1: the editor still runs"
  wait "$editor" || true
  editor=""
  [ "$(copies)" -eq 1 ] || fail "$1: $(copies) recovery copies, expected 1"
  cmp -s in.cpf in.orig || fail "$1: in.cpf was changed without a save"
}

# offered ANSWER: starts the editor again; its offer names the file.
offered() {
  local box
  "$VELMARK" &
  editor=$!
  wid=$(wait_window "$editor" "Velmark English")
  box=$(wait_new_window "$editor" "Velmark English" "$wid")
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  keys "$1"
  wait_window_gone "$box"
}

for how in kill term hup destroy; do
  echo "== $how"
  start_and_type
  end_by "$how"
  offered Return                            # Yes, the default
  title_is "$wid" "in.cpf* - Velmark English"
  cmp -s in.cpf in.orig || fail "$how: the recovered work was written before a save"
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  keys ctrl+s
  title_is "$wid" "in.cpf - Velmark English"
  expect_diff in.orig in.cpf "pattern 0 row 0 params[0]: 0 -> 4321"
  wait_until "the copy removed after the save" copies_are 0
  quit_editor "$editor" "$wid"
  editor=""
  cp in.orig in.cpf
done

echo "== declined"
start_and_type
end_by term
offered n
title_is "$wid" "Velmark English"
[ "$(copies)" -eq 0 ] || fail "No at the offer kept the copy"
quit_editor "$editor" "$wid"
editor=""
cmp -s in.cpf in.orig || fail "declined: in.cpf was changed"
echo "5 passed, 0 failed"
