#!/usr/bin/env bash
# One editor, driven as a user would: load a file through the open dialog,
# select a pattern and a row, type values, change a combo box, drag a
# trackbar, rename the pattern, save through the save dialog, close with
# Escape and answer Yes. The saved file must hold exactly those changes.
# Usage (inside an X server): session_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor

new_fixture_file in.cpf 50

"$VELMARK" &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
editor_geometry "$wid"

click_rect 285 455 35 15                  # LOAD
choose_file "$editor" "Open" "$work/in.cpf"

click_du 20 35                            # pattern list, first row
keys Home Down Down Down Down Down        # pattern 5
click_du 120 35                           # command list, first row
keys Home Down Down                       # row 2
click_rect 210 65 25 12                   # params[0]
replace_text 40000
click_du 290 90                           # D-pad combo box: open its list
keys Down Return                          # "Fw"
drag_du 147 387 275 387                   # Weight to its right end
click_rect 12 14 25 10                    # Name
name_dialog=$(wait_window "$editor" "")
xdotool windowfocus --sync "$name_dialog" 2>/dev/null || true  # its box takes the keys
replace_text "Rush"
keys Return
wait_window_gone "$name_dialog"

click_rect 285 435 35 15                  # SAVE
choose_file "$editor" "Save As" "$work/out.cpf" saved_whole "$work/out.cpf"

quit_editor "$editor" "$wid"               # Escape, Yes
editor=""

[ "$(stat -c %s out.cpf)" -eq "$PATTERN_FILE_SIZE" ] || fail "out.cpf is not $PATTERN_FILE_SIZE bytes"
expect_diff in.cpf out.cpf "$(cat <<'TXT'
pattern 5 name: "Five" -> "Rush"
pattern 5 row 2 dpad: 0 "Neutral" -> 1 "Fw"
pattern 5 row 2 params[0]: 0 -> -25536
pattern 5 conditions weight: 0 -> 100
TXT
)"
echo "1 passed, 0 failed"
