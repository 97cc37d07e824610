#!/usr/bin/env bash
# Each way a user could lose work, tried with the real program: one row of
# the table at the end for each, a sequence of clicks and keys, then the
# bytes of the files and the title.
# Usage (inside an X server): losses_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor

new_pattern_file a.cpf
poke a.cpf 0 '\x32'
cp a.cpf a.orig
new_pattern_file b.cpf
poke b.cpf 0 '\x14'
cp b.cpf b.orig
printf 'twelve bytes' >notes.txt

# start: the editor on a.cpf, as a double click opens it.
start() {
  cp a.orig a.cpf
  "$VELMARK" "$work/a.cpf" &
  editor=$!
  wid=$(wait_window "$editor" "a.cpf - Velmark English")
  known=$(windows_of "$editor" "Velmark English")
  editor_geometry "$wid"
}

# type_param0 VALUE: types into params[0] of the row shown, not storing it.
type_param0() {
  click_rect 210 65 25 12
  replace_text "$1"
}

# answer KEY: a message or question of the editor came up; KEY answers it.
answer() {
  local box
  box=$(wait_new_window "$editor" "Velmark English" "$known")
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  keys "$1"
  wait_window_gone "$box"
}

in_editor() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

undo_past_the_opened_file() {
  type_param0 5
  title_is "$wid" "a.cpf* - Velmark English"
  keys ctrl+z ctrl+z ctrl+z
  title_is "$wid" "a.cpf - Velmark English"
  keys ctrl+s
  cmp -s a.cpf a.orig || fail "undo went past the file opened"
}

load_over_typing() {
  type_param0 4242
  in_editor
  keys ctrl+o
  answer Return                           # No, the default: nothing happens
  title_is "$wid" "a.cpf* - Velmark English"
  in_editor
  keys ctrl+o
  answer y
  choose_file "$editor" "Open" "$work/b.cpf"
  title_is "$wid" "b.cpf - Velmark English"
  in_editor
  keys ctrl+z                             # the load, with a's name and the typing
  title_is "$wid" "a.cpf* - Velmark English"
  keys ctrl+s
  title_is "$wid" "a.cpf - Velmark English"
  expect_diff a.orig a.cpf "pattern 0 row 0 params[0]: 0 -> 4242"
  cmp -s b.cpf b.orig || fail "b.cpf was written"
}

failed_save_keeps_the_title() {
  type_param0 7
  in_editor
  keys ctrl+shift+s
  choose_file "$editor" "Save As" "$work/missing/x.cpf"
  answer Return
  title_is "$wid" "a.cpf* - Velmark English"
  in_editor
  keys ctrl+s
  title_is "$wid" "a.cpf - Velmark English"
  expect_diff a.orig a.cpf "pattern 0 row 0 params[0]: 0 -> 7"
}

short_file_is_told() {
  click_rect 285 455 35 15                # LOAD
  choose_file "$editor" "Open" "$work/notes.txt"
  answer Return
  title_is "$wid" "notes.txt - Velmark English"
  cmp -s a.cpf a.orig || fail "a.cpf was written"
  [ "$(cat notes.txt)" = "twelve bytes" ] || fail "notes.txt was written"
}

unwritable_copy_is_told() {
  printf 'earlier copy' >vmscpy.tmp
  chmod 444 vmscpy.tmp                    # read-only for everyone, root included
  click_rect 172 0 25 10                  # row CopyF
  answer Return
  [ "$(cat vmscpy.tmp)" = "earlier copy" ] || fail "the exchange file was changed"
  chmod 644 vmscpy.tmp
  rm vmscpy.tmp
}

count=0
for case in undo_past_the_opened_file load_over_typing failed_save_keeps_the_title \
  short_file_is_told unwritable_copy_is_told; do
  echo "== $case"
  start
  "$case"
  quit_editor "$editor" "$wid"
  editor=""
  count=$((count + 1))
done
echo "$count passed, 0 failed"
