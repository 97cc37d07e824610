#!/usr/bin/env bash
# What a screen reader finds in the running editor through the desktop's
# accessibility interface (AT-SPI): every control of the editor and of the
# name dialog has a name it can speak, a combo box says its selected entry
# apart from its name, and a message box is an alert that carries its text.
# The editor names each field's control by the field's label, the lists and
# the row and pattern buttons by what they act on, and no two of them alike;
# the name dialog's box, which the editor does not name, goes by what opened
# it, as the platform names such a control.
# Usage (inside an X server): dbus-run-session -- accessibility_test.sh VELMARK
set -euo pipefail
VELMARK=$1
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"

enter_work_folder editor
new_pattern_file in.cpf
poke in.cpf "$(name_offset 0)" 'Corner 7'

# A screen reader enables the interface on the session's accessibility bus.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
  variant:boolean:true >/dev/null

tree() { /usr/bin/python3 "$HERE/a11y_tree.py" names "$@"; }

# expect_line TREE LINE: the tree holds exactly that line (tab-separated).
expect_line() {
  grep -qxF "$2" <<<"$1" || fail "no \"$(tr '\t' '|' <<<"$2")\" in:
$(tr '\t' '|' <<<"$1")"
}

# expect_distinct_names TREE: no two controls but labels and frames go by
# one name.
expect_distinct_names() {
  local shared
  shared=$(awk -F'\t' 'NR > 1 && $1 != "label" && $1 != "panel" { print $2 }' <<<"$1" |
    sort | uniq -d)
  [ -z "$shared" ] || fail "names that more than one control goes by: $shared"
}

# expect_all_named TREE: every control but a label or a frame has a name.
expect_all_named() {
  local unnamed
  unnamed=$(awk -F'\t' 'NR > 1 && $1 != "label" && $1 != "panel" && $2 == ""' <<<"$1")
  [ -z "$unnamed" ] || fail "controls without a name: $unnamed"
}

"$VELMARK" in.cpf &
editor=$!
# The title names the file that was opened.
title="in.cpf - Velmark English"
wid=$(wait_window "$editor" "$title")
editor_geometry "$wid"
editor_tree=$(tree "$title" dialog)
[ "$(wc -l <<<"$editor_tree")" -gt 80 ] || fail "too few controls: $editor_tree"
expect_all_named "$editor_tree"
expect_distinct_names "$editor_tree"
while IFS= read -r expected; do
  expect_line "$editor_tree" "$expected"
done <<EXPECTED
dialog	$title	
push button	Close	
push button	LOAD	
push button	Rename pattern	
push button	Copy row	
push button	Copy pattern	
push button	Paste row from file	
push button	Insert pattern	
push button	Delete row	
check box	End closer to enemy	
check box	Attack Judgement Occurance	
check box	COMFLG Use	
combo box	Type	Do Nothing
combo box	D-Pad Input	Neutral
combo box	My Health	Anything
combo box	Action Type	None
list	Patterns	
list	Command rows	
text	Parameter 1	0
text	Parameter 5	0
text	Range Min	0
text	Range Max	0
text	Y-Axis Min	0
text	COMFLG Value	0
text	At COM Level	0
text	Frames to not retry on failure	0
text	Weight value	0
text	Guard % value	0
slider	Weight	
slider	Frequency	
slider	Guard %	
label	Guard %:	
EXPECTED
echo "the editor: $(wc -l <<<"$editor_tree") accessibles, every control named, no two alike"

# The group boxes hold the controls they frame, as containers do; the
# controls outside any stay the dialog's own.
members=$(/usr/bin/python3 "$HERE/a11y_tree.py" members "$title" dialog)
while IFS= read -r expected; do
  expect_line "$members" "$expected"
done <<EXPECTED
Operating Conditions	text	Range Min
Operating Conditions	combo box	Action Type
Operating Conditions	slider	Weight
Operating Conditions	text	Weight value
Operating Conditions	label	Frames to not retry on failure
Detailed Information	slider	Guard %
Detailed Information	text	Guard % value
	combo box	Type
	text	Parameter 1
	check box	Extra Command Flags
	check box	Hit immediately after
EXPECTED
for outside in Patterns "Command rows" "Copy row" LOAD Close; do
  ! grep -q $'\t'"$outside"'$' <<<"$members" || fail "$outside is inside a group box: $members"
done
echo "the group boxes: $(wc -l <<<"$members") controls inside them"

# The name dialog has no caption: its box is named after what opened it.
click_rect 12 14 25 10                    # Name
name_dialog=$(wait_window "$editor" "")
name_tree=$(tree "" dialog)
expect_all_named "$name_tree"
expect_line "$name_tree" "$(printf 'text\tName\tCorner 7')"
expect_line "$name_tree" "$(printf 'push button\tOK\t')"
expect_line "$name_tree" "$(printf 'push button\tCancel\t')"
echo "the name dialog: every control named"
xdotool windowfocus --sync "$name_dialog" 2>/dev/null || true
keys Escape
wait_window_gone "$name_dialog"

# The exit question: an alert whose text a reader says with its title.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
keys Escape
box=$(wait_window "$editor" "Quit")
box_tree=$(tree "Quit" alert)
expect_line "$box_tree" "$(printf 'alert\tQuit\tDo you want to exit?')"
expect_line "$box_tree" "$(printf 'label\tDo you want to exit?\t')"
expect_line "$box_tree" "$(printf 'push button\tYes\t')"
expect_line "$box_tree" "$(printf 'push button\tNo\t')"
echo "the exit question: an alert with its text"
answer_yes "$box"
expect_quit "$editor"
editor=""
echo "1 passed, 0 failed"
