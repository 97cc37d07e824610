#!/usr/bin/env bash
# Two editors in the same folder: one copies a row and a pattern to the
# exchange files, the other pastes them and saves.
# Usage (inside an X server): exchange_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder first second

# The source: pattern 5 has an "A" in row 2 and a "Throw" in row 3.
new_pattern_file in.cpf
poke in.cpf "$(row_offset 5 2)" '\x07'
poke in.cpf "$(row_offset 5 3)" '\x11'
new_pattern_file empty.cpf

"$VELMARK" &
first=$!
"$VELMARK" &
second=$!
first_wid=$(wait_window "$first" "Velmark English")
second_wid=$(wait_window "$second" "Velmark English")
# Side by side, so that each one's clicks land on it.
xdotool windowmove --sync "$first_wid" 0 0
xdotool windowmove --sync "$second_wid" 900 0

# First editor: load, pattern 5, row 2; copy the row and the pattern to files.
xdotool windowactivate --sync "$first_wid" 2>/dev/null || xdotool windowfocus --sync "$first_wid"
editor_geometry "$first_wid"
click_rect 285 455 35 15                  # LOAD
choose_file "$first" "Open" "$work/in.cpf"
click_du 20 35
keys Home Down Down Down Down Down        # pattern 5
click_du 120 35
keys Home Down Down                       # row 2
click_rect 172 0 25 10                    # row CopyF
click_rect 40 14 25 10                    # pattern CopyF
# The clicks reach the editor in their own time: wait for the whole copies.
size_is() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ]; }
wait_until "vmscpy.tmp holding one row (44 bytes)" size_is vmscpy.tmp 44
wait_until "vmccpy.tmp holding one pattern (1892 bytes)" size_is vmccpy.tmp 1892
quit_editor "$first" "$first_wid"
first=""

# Second editor: paste the pattern over pattern 9, the row over its row 6.
xdotool windowactivate --sync "$second_wid" 2>/dev/null || xdotool windowfocus --sync "$second_wid"
editor_geometry "$second_wid"
click_du 20 35
keys Home Down Down Down Down Down Down Down Down Down   # pattern 9
click_rect 70 14 25 10                    # pattern PasteF
click_du 120 35
keys Home Down Down Down Down Down Down   # row 6
click_rect 172 14 25 10                   # row PasteF
click_rect 285 435 35 15                  # SAVE
choose_file "$second" "Save As" "$work/out.cpf" saved_whole "$work/out.cpf"
quit_editor "$second" "$second_wid"
second=""

expect_diff empty.cpf out.cpf "$(cat <<'TXT'
pattern 9 row 2 type: 0 "Do Nothing" -> 7 "A"
pattern 9 row 3 type: 0 "Do Nothing" -> 17 "Throw"
pattern 9 row 6 type: 0 "Do Nothing" -> 7 "A"
TXT
)"
echo "1 passed, 0 failed"
