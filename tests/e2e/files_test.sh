#!/usr/bin/env bash
# Files as users keep them, with the real program: a pattern file loaded from
# a folder named in Cyrillic and saved under a name in several scripts; a save
# over a read-only file refused with a message and the file untouched; a save
# through a symbolic link that keeps the link and its file's mode.
# Usage (inside an X server): files_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor

folder="Папка"
saved="Música/café パターン.cpf"
mkdir "$folder" Música real
new_pattern_file "$folder/in.cpf"
poke "$folder/in.cpf" 0 '\x2A'
poke "$folder/in.cpf" "$(name_offset 3)" 'Three'
new_pattern_file ro.cpf
poke ro.cpf "$(name_offset 1)" 'Old'
cp ro.cpf ro.orig
chmod 444 ro.cpf
cp ro.orig real/target.cpf
chmod 600 real/target.cpf
ln -s real/target.cpf link.cpf

"$VELMARK" &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
known=$(windows_of "$editor" "Velmark English")
editor_geometry "$wid"

click_rect 285 455 35 15                  # LOAD
choose_file "$editor" "Open" "$work/$folder/in.cpf"
click_rect 285 435 35 15                  # SAVE
choose_file "$editor" "Save As" "$work/$saved" saved_whole "$work/$saved"

# save_over NAME: SAVE onto an existing file, Yes to replacing it.
save_over() {
  local dialog
  click_rect 285 435 35 15                # SAVE
  dialog=$(wait_window "$editor" "Save As")
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  sleep "${SETTLE_SECONDS:-0.5}"
  replace_text "$work/$1"
  keys Return
  answer_yes "$(wait_new_window "$editor" "Save As" "$dialog")"  # replace it? Yes
  wait_window_gone "$dialog"
}

save_over ro.cpf
box=$(wait_new_window "$editor" "Velmark English" "$known")
xdotool windowfocus --sync "$box" 2>/dev/null || true
keys Return
wait_window_gone "$box"

save_over link.cpf
quit_editor "$editor" "$wid"
editor=""

[ -f "$saved" ] || fail "no file named exactly \"$saved\": $(ls Música)"
cmp -s "$folder/in.cpf" "$saved" || fail "\"$saved\" does not hold what was loaded"
cmp -s ro.cpf ro.orig || fail "the read-only file was changed"
[ "$(stat -c %a ro.cpf)" = 444 ] || fail "the read-only file's mode changed"
[ -L link.cpf ] || fail "the link was replaced by a file"
cmp -s "$folder/in.cpf" real/target.cpf || fail "the link's file does not hold the save"
[ "$(stat -c %a real/target.cpf)" = 600 ] || fail "the link's file lost its mode"
expect_diff "$folder/in.cpf" real/target.cpf ""
leftovers=$(find . -name '.*' ! -name . | head -5)
[ -z "$leftovers" ] || fail "saves left $leftovers"
echo "1 passed, 0 failed"
