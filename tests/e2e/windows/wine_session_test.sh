#!/usr/bin/env bash
# The real velmark.exe under Wine, with the system's own dialog manager,
# controls, file dialogs and message boxes, driven as a user would in a
# folder whose names are not ASCII. Each step is one row of the table at the
# end; the files the editors write are compared byte for byte with what the
# steps should have made of them.
# Usage: wine_session_test.sh VELMARK_EXE, in an X server with a window
# manager and Wine's services for $WINEPREFIX running in it, as
# scripts/test-windows.sh runs the Windows build's tests.
set -euo pipefail
VELMARK=$1
. "$(dirname "$0")/wine_lib.sh"

# Wine reads the keyboard map when a program starts: the letters of the
# folder names get keys before any editor does.
folder="Папка/Дані"
map_missing_characters "${folder//\//}"

enter_work_folder first second
mkdir -p "$folder"
cd "$folder"
here=$(pwd)

# same_bytes EXPECTED ACTUAL: the files are equal, else the first bytes
# that differ (offset, expected, actual; octal) are shown.
same_bytes() {
  cmp -s "$1" "$2" && return 0
  { cmp -l "$1" "$2" 2>&1 || true; } | head -n 8 >&2
  fail "$2 is not what the steps should have made of it ($1)"
}

screen_w=$(xwininfo -root | awk '/^ *Width:/ {print $2}')
screen_h=$(xwininfo -root | awk '/^ *Height:/ {print $2}')

# The fixture: pattern 5's row 2 is an "A"; the rest is zero.
new_pattern_file in.cpf
poke in.cpf "$(row_offset 5 2)" '\x07'
new_pattern_file empty.cpf

start_first() {
  wine "$VELMARK" &
  first=$!
  first_wid=$(wait_window "$first" "Velmark English")
  wait_keyboard "$first_wid"
  editor_geometry "$first_wid"
}

# The editor with its title bar and frame (the window manager's, whose
# sizes it announces) on the screen: the dialog font fits the layout to it.
editor_fits_screen() {
  local left right top bottom
  read -r left right top bottom <<<"$(xprop -id "$first_wid" _NET_FRAME_EXTENTS |
    sed -n 's/.* = //p' | tr -d ',')"
  [ -n "$bottom" ] || fail "the window manager gave the editor no frame"
  [ $((ED_X - left)) -ge 0 ] && [ $((ED_Y - top)) -ge 0 ] &&
    [ $((ED_X + ED_W + right)) -le "$screen_w" ] && [ $((ED_Y + ED_H + bottom)) -le "$screen_h" ] ||
    fail "the editor ($ED_W x $ED_H at $ED_X,$ED_Y, frame $left $right $top $bottom)" \
      "does not fit the ${screen_w}x$screen_h screen"
}

load_file() {
  click_rect 285 455 35 15                  # LOAD
  choose_path "$first" "Open" "$(windows_path "$here/in.cpf")" "$first_wid"
}

edit_field() {
  click_du 20 35                            # pattern list, first row
  keys Home Down Down Down Down Down        # pattern 5
  click_du 120 35                           # command list, first row
  keys Home Down Down                       # row 2
  click_rect 210 65 25 12                   # params[0]
  replace_line 40000
}

# answer_exit_question KEY: Escape brings the question; KEY answers it and
# the editor stays, with the keyboard back in the box it was in.
answer_exit_question() {
  keys Escape
  local question
  question=$(wait_window "$first" "Quit")
  wait_keyboard "$question"
  keys "$1"
  wait_window_gone "$question"
  kill -0 "$first" 2>/dev/null || fail "the editor ended after Escape and $1"
  wait_keyboard "$first_wid"
}

# No keeps the editor: what is typed next replaces the 40000.
exit_question_no() {
  answer_exit_question n
  replace_line 12345
}

# Escape on the question answers Cancel here, which keeps the editor and
# the edit as No does: Escape, Escape never throws work away.
exit_question_escape() {
  answer_exit_question Escape
  title_is "$first_wid" "in.cpf* - Velmark English"
}

save_file() {
  click_rect 285 435 35 15                  # SAVE
  choose_path "$first" "Save As" "$(windows_path "$here/out.cpf")" "$first_wid"
  cp in.cpf expected.cpf
  poke expected.cpf $(($(row_offset 5 2) + 2)) '\x39\x30'   # params[0] = 12345
  wait_until "out.cpf written" test -s out.cpf
  same_bytes expected.cpf out.cpf
}

# The first editor copies its row to the exchange file; a second one,
# running beside it, pastes it over its own row 6 of pattern 0 and saves.
exchange_row() {
  click_rect 172 0 25 10                    # row CopyF
  size_is() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ]; }
  wait_until "vmscpy.tmp holding one row (44 bytes)" size_is vmscpy.tmp 44
  wine "$VELMARK" &
  second=$!
  second_wid=$(wait_window "$second" "Velmark English")
  xdotool windowmove --sync "$first_wid" 0 0
  xdotool windowmove --sync "$second_wid" $((screen_w - ED_W - 10)) 0
  xdotool windowactivate --sync "$second_wid" 2>/dev/null || xdotool windowfocus --sync "$second_wid"
  wait_keyboard "$second_wid"
  editor_geometry "$second_wid"
  click_du 120 35                           # command list, first row
  keys Home Down Down Down Down Down Down   # row 6
  click_rect 172 14 25 10                   # row PasteF
  click_rect 285 435 35 15                  # SAVE
  choose_path "$second" "Save As" "$(windows_path "$here/pasted.cpf")" "$second_wid"
  cp empty.cpf expected_pasted.cpf
  dd if=expected.cpf of=expected_pasted.cpf bs=1 skip="$(row_offset 5 2)" \
    seek="$(row_offset 0 6)" count=44 conv=notrunc status=none
  wait_until "pasted.cpf written" test -s pasted.cpf
  same_bytes expected_pasted.cpf pasted.cpf
}

# Yes ends each editor with a normal run's status.
exit_question_yes() {
  quit_with_yes "$second" "$second_wid"
  quit_with_yes "$first" "$first_wid"
  first=""
  second=""
}

steps=(
  "start the editor in $folder:start_first"
  "the editor fits the screen:editor_fits_screen"
  "load a pattern file:load_file"
  "edit a field:edit_field"
  "the exit question, N keeps the editor and its keyboard:exit_question_no"
  "the exit question, Escape keeps the editor and the edit:exit_question_escape"
  "save, the bytes of exactly the edit:save_file"
  "a second editor pastes the row from the exchange file:exchange_row"
  "the exit question, Y ends each editor with status 1:exit_question_yes"
)
for step in "${steps[@]}"; do
  started=$SECONDS
  "${step##*:}"
  echo "ok: ${step%:*} ($((SECONDS - started)) s)"
done
echo "${#steps[@]} steps passed"
