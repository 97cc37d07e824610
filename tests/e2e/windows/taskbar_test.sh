#!/usr/bin/env bash
# Two velmark.exe editors on two files, under Wine with a window manager:
# the desktop's window list (what a taskbar shows, _NET_CLIENT_LIST less the
# windows that ask to be left out of it) names each editor by its file, and
# follows its title when an edit marks it unsaved; Alt+Tab goes from one
# editor to the other. Before, the list held one "Velmark English" per
# editor, the window of no size behind the dialog.
# Usage: taskbar_test.sh VELMARK_EXE, in an X server with a window manager
# and Wine's services for $WINEPREFIX running in it, as
# scripts/test-windows.sh runs the Windows build's tests.
set -euo pipefail
VELMARK=$1
. "$(dirname "$0")/wine_lib.sh"

enter_work_folder first second
new_pattern_file first.cpf
new_pattern_file second.cpf

# The titles of the windows the window list shows, one a line, sorted.
listed_titles() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | sed 's/^[^#]*#//; s/,/ /g'); do
    xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR && continue
    xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p'
  done | sort
}

expected_list=""
lists_expected() {
  [ "$(listed_titles)" = "$expected_list" ]
}

expect_listed() {
  expected_list=$(printf '%s\n' "$@" | sort)
  if ! (wait_until "the window list" lists_expected) 2>/dev/null; then
    echo "window list:" >&2
    listed_titles >&2
    fail "the window list is not: $*"
  fi
}

start_editor() {
  wine "$VELMARK" "$(windows_path "$PWD/$1")" &
}

start_editor first.cpf
first=$!
first_wid=$(wait_window "$first" "first.cpf - Velmark English")
start_editor second.cpf
second=$!
second_wid=$(wait_window "$second" "second.cpf - Velmark English")
expect_listed "first.cpf - Velmark English" "second.cpf - Velmark English"
echo "ok: each editor listed once, by its file"

# An edit in the first one: its entry follows the title.
xdotool windowactivate --sync "$first_wid" 2>/dev/null || xdotool windowfocus --sync "$first_wid"
wait_keyboard "$first_wid"
editor_geometry "$first_wid"
click_rect 210 65 25 12                     # params[0]
replace_line 7
wait_window "$first" "first.cpf\\* - Velmark English" >/dev/null
expect_listed "first.cpf* - Velmark English" "second.cpf - Velmark English"
echo "ok: the entry follows the title"

# Alt+Tab from one editor reaches the other one.
keys alt+Tab
wait_keyboard "$second_wid"
keys alt+Tab
wait_keyboard "$first_wid"
echo "ok: Alt+Tab goes from editor to editor"

quit_with_yes "$second" "$second_wid"
quit_with_yes "$first" "$first_wid"
first=""
second=""
echo "3 checks passed"
