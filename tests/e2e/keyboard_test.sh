#!/usr/bin/env bash
# One editor driven by the keyboard alone, from where the focus starts
# ("Close"): Tab and Shift+Tab in template order, Space and Enter on
# buttons, arrows in the lists, a combo box and a trackbar, typing in number
# boxes, the open, save and name dialogs, and the exit question answered No
# and then Yes. After every window over the editor the keyboard must be back
# on the control that had it, or the keys that follow go nowhere and the
# saved file shows it.
# Usage (inside an X server): keyboard_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor

# The tab stops of the editor's template, in template order: the order Tab
# follows, wrapping round.
TAB_ORDER=(1 1040 1041 1051 1052 2053 2005 1054 1097 2098 1099 1100 1102 1042 1104 1105
  1106 1107 1108 1109 1110 1055 2101 2103 1057 1058 1111 1060 1059 1112 1061 1056 1062
  1113 1063 1064 1114 1065 1115 1066 1067 1116 1043 1068 1117 1118 1069 1070 1071 1123
  1124 1125 1126 1072 1119 1073 1074 1075 1127 1128 1129)
at=1  # the keyboard starts on "Close"

tab_index() {
  local i
  for i in "${!TAB_ORDER[@]}"; do
    [ "${TAB_ORDER[$i]}" != "$1" ] || { echo "$i"; return 0; }
  done
  fail "control $1 is no tab stop"
}

# tab_to ID: Tab or Shift+Tab, whichever is shorter, from where the keyboard
# stands to control ID.
tab_to() {
  local from to n forward backward
  from=$(tab_index "$at")
  to=$(tab_index "$1")
  n=${#TAB_ORDER[@]}
  forward=$(((to - from + n) % n))
  backward=$(((from - to + n) % n))
  if [ "$forward" -le "$backward" ]; then
    [ "$forward" -eq 0 ] || keys $(printf 'Tab %.0s' $(seq "$forward"))
  else
    keys $(printf 'shift+Tab %.0s' $(seq "$backward"))
  fi
  at=$1
}

# file_by_keys TITLE PATH: in the file dialog that opened, types the path
# over the name box's text and presses Enter. The dialog lists its folder
# after it is mapped, and keys typed before it settles can go astray: when it
# is still open after half the wait, the path is typed once more.
file_by_keys() {
  local dialog attempt
  dialog=$(wait_window "$editor" "$1")
  wait_keyboard "$dialog"
  for attempt in 1 2; do
    replace_text "$2"
    keys Return
    gone_within "$dialog" $((WAIT_SECONDS / 2)) && return 0
    echo "file dialog $dialog still open after typing $2 (attempt $attempt)" >&2
  done
  fail "file dialog \"$1\" did not take $2"
}

# back_in_editor: the window over the editor has gone and the editor has
# the keyboard again.
back_in_editor() {
  wait_keyboard "$wid"
}

new_fixture_file in.cpf 50

"$VELMARK" &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
back_in_editor

# LOAD, Space: the open dialog. Escape cancels it; Space again must open it
# again, from the same button.
tab_to 1041
keys space
dialog=$(wait_window "$editor" "Open")
wait_keyboard "$dialog"
keys Escape
wait_window_gone "$dialog"
back_in_editor
keys space
file_by_keys "Open" "$work/in.cpf"
back_in_editor

tab_to 1042                               # pattern list
keys Down Down Down Down Down             # pattern 5
tab_to 1102                               # Name, Enter on a focused button
keys Return
name_dialog=$(wait_window "$editor" "")
wait_keyboard "$name_dialog"
type_text "Rush"                          # the old name is selected: typed over
keys Return
wait_window_gone "$name_dialog"
back_in_editor

tab_to 1051                               # command list
keys Down Down                            # row 2
tab_to 2005                               # params[0], its text selected by Tab
type_text 40000
tab_to 1055                               # D-pad combo box
keys Down                                 # "Fw"
tab_to 1111                               # Weight
keys End                                  # 100

# Escape asks; with unsaved changes No is the default and has the keyboard:
# Enter keeps the editor, and the keyboard is back on the trackbar: Left
# makes the weight 99.
keys Escape
question=$(wait_window "$editor" "Quit")
wait_keyboard "$question"
keys Return
wait_window_gone "$question"
back_in_editor
keys Left

tab_to 1040                               # SAVE
keys space
file_by_keys "Save As" "$work/out.cpf"
back_in_editor

keys Escape
question=$(wait_window "$editor" "Quit")
wait_keyboard "$question"
keys Return                               # Yes, the default once saved
expect_quit "$editor"
editor=""

[ -f out.cpf ] || fail "nothing was saved"
[ "$(stat -c %s out.cpf)" -eq "$PATTERN_FILE_SIZE" ] || fail "out.cpf is not $PATTERN_FILE_SIZE bytes"
expect_diff in.cpf out.cpf "$(cat <<'TXT'
pattern 5 name: "Five" -> "Rush"
pattern 5 row 2 dpad: 0 "Neutral" -> 1 "Fw"
pattern 5 row 2 params[0]: 0 -> -25536
pattern 5 conditions weight: 0 -> 99
TXT
)"
echo "keyboard session: saved bytes as expected"
