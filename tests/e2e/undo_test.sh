#!/usr/bin/env bash
# Two editors on one file, by key presses: Ctrl+O loads, the titles name the
# file and mark unsaved changes, Enter, Enter with an unsaved edit keeps the
# editor, Ctrl+Z and Ctrl+Y from the number box undo and redo its typing,
# Ctrl+S saves to the file loaded with no dialog, and when the second editor
# has saved the file, the first one's Ctrl+S asks before replacing it: No
# keeps the second one's bytes, Yes writes its own.
# Usage (inside an X server): undo_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder first second

new_pattern_file in.cpf
poke in.cpf 0 '\x32'
cp in.cpf in.orig

# open_with_ctrl_o PID WID: Ctrl+O, the open dialog, in.cpf.
open_with_ctrl_o() {
  xdotool windowfocus --sync "$2" 2>/dev/null || true
  keys ctrl+o
  choose_file "$1" "Open" "$work/in.cpf"
  title_is "$2" "in.cpf - Velmark English"
}

# save_with_ctrl_s WID: Ctrl+S, which saves to the file the editor holds
# without a dialog.
save_with_ctrl_s() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  keys ctrl+s
}

"$VELMARK" &
first=$!
first_wid=$(wait_window "$first" "Velmark English")
editor_geometry "$first_wid"
open_with_ctrl_o "$first" "$first_wid"

# Typed and not stored is already an unsaved change.
click_rect 210 65 25 12                   # params[0] of pattern 0, row 0
replace_text 1234
title_is "$first_wid" "in.cpf* - Velmark English"

# Enter in the box asks; Enter again answers No, the default now.
keys Return
question=$(wait_window "$first" "Quit")
xdotool windowfocus --sync "$question" 2>/dev/null || true
keys Return
wait_window_gone "$question"
kill -0 "$first" 2>/dev/null || fail "Enter, Enter ended the editor with an unsaved edit"

# Ctrl+Z takes the typing back (the file's bytes again), Ctrl+Y brings it back.
xdotool windowfocus --sync "$first_wid" 2>/dev/null || true
click_rect 210 65 25 12
keys ctrl+z
title_is "$first_wid" "in.cpf - Velmark English"
keys ctrl+y
title_is "$first_wid" "in.cpf* - Velmark English"

# A second editor on the same file saves a change of its own.
"$VELMARK" &
second=$!
second_wid=$(wait_window "$second" "Velmark English")
editor_geometry "$second_wid"
open_with_ctrl_o "$second" "$second_wid"
click_rect 240 65 25 12                   # params[1]
replace_text 77
click_du 20 35                            # the pattern list stores the row
title_is "$second_wid" "in.cpf* - Velmark English"
save_with_ctrl_s "$second_wid"
title_is "$second_wid" "in.cpf - Velmark English"
quit_editor "$second" "$second_wid"       # nothing unsaved: Enter is Yes
second=""
cp in.cpf theirs.cpf
expect_diff in.orig theirs.cpf "pattern 0 row 0 params[1]: 0 -> 77"

# The first editor's save notices: No keeps the second one's file.
editor_geometry "$first_wid"
known=$(windows_of "$first" "Velmark English")
save_with_ctrl_s "$first_wid"
box=$(wait_new_window "$first" "Velmark English" "$known")
xdotool windowfocus --sync "$box" 2>/dev/null || true
keys Return                               # No, the default
wait_window_gone "$box"
cmp -s in.cpf theirs.cpf || fail "No did not keep the file the second editor saved"
title_is "$first_wid" "in.cpf* - Velmark English"

# Asked again, Yes (its letter) writes the first editor's document.
save_with_ctrl_s "$first_wid"
box=$(wait_new_window "$first" "Velmark English" "$known")
xdotool windowfocus --sync "$box" 2>/dev/null || true
keys y
wait_window_gone "$box"
title_is "$first_wid" "in.cpf - Velmark English"
expect_diff in.orig in.cpf "pattern 0 row 0 params[0]: 0 -> 1234"

# Saved: the question is the plain one again, Enter is Yes.
quit_editor "$first" "$first_wid"
first=""
echo "1 passed, 0 failed"
