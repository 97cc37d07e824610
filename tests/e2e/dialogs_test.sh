#!/usr/bin/env bash
# Dialogs over the big editor window in a real X server: the name dialog and
# the open dialog take what is typed once they have the focus, and the name
# dialog is on the screen as it draws itself, not a black rectangle.
# Usage (inside an X server): dialogs_test.sh DIALOGS_PROBE
set -euo pipefail
PROBE=$1
. "$(dirname "$0")/lib.sh"

enter_work_folder probe
touch in.cpf

"$PROBE" >out.txt &
probe=$!
wid=$(wait_window "$probe" "Velmark English")
editor_geometry "$wid"

click_rect 12 14 25 10                    # Name
name_dialog=$(wait_window "$probe" "")
xdotool windowfocus --sync "$name_dialog" 2>/dev/null || true
type_text "Rush"
keys Return
wait_window_gone "$name_dialog"

click_rect 285 455 35 15                  # LOAD
choose_file "$probe" "Open" "$work/in.cpf"

click_rect 340 455 35 15                  # Close
timeout "$WAIT_SECONDS" tail --pid="$probe" -f /dev/null || fail "the probe did not exit"
wait "$probe" || fail "the probe failed"
probe=""

grep -qx "name: Rush" out.txt || fail "the name dialog did not get the typed name: $(cat out.txt)"
grep -qx "open: $work/in.cpf" out.txt || fail "the open dialog did not get the typed path: $(cat out.txt)"
shown=$(sed -n 's/^name dialog on screen: //p' out.txt)
[ "${shown:-0}" -ge 95 ] || fail "the screen shows only ${shown:-0}% of the name dialog"
echo "1 passed, 0 failed"
