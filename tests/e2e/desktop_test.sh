#!/usr/bin/env bash
# The editor as the desktop sees it: one window on the screen, the editor,
# listed once under "Velmark English"; coming back to it from another
# program brings it forward with the keyboard where it was; close requests (from a window manager, or a
# taskbar through it) ask the exit question, never end the program without
# it, and while the question is open ask nothing more.
# Usage (inside an X server): desktop_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
. "$(dirname "$0")/lib.sh"
[ -x "${CLOSE_REQUEST:-}" ] || fail "CLOSE_REQUEST names no close_request program"

enter_work_folder editor other

managed=0
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  managed=1
fi

# The windows of a process on the screen, whatever their title or size.
mapped_windows() {
  echo $(xdotool search --all --onlyvisible --pid "$1" "" 2>/dev/null)
}

# The windows the window manager lists, of one process.
listed_windows() {
  local id pid out=""
  for id in $(xprop -root _NET_CLIENT_LIST | sed 's/.*#//; s/,/ /g'); do
    pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
    [ "$pid" != "$1" ] || out="$out $((id))"
  done
  echo $out
}

# still_running PID: the process has not ended.
still_running() {
  kill -0 "$1" 2>/dev/null || fail "process $1 ended"
}

"$VELMARK" &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
wait_keyboard "$wid"

# One window on the screen; under a window manager, listed once.
[ "$(mapped_windows "$editor")" = "$wid" ] ||
  fail "the screen shows windows $(mapped_windows "$editor") of the program, not only the editor $wid"
if [ "$managed" = 1 ]; then
  [ "$(listed_windows "$editor")" = "$wid" ] ||
    fail "the window list holds $(listed_windows "$editor") for the program, not only the editor $wid"
  [ "$(xdotool getwindowname "$wid")" = "Velmark English" ] || fail "the listed window is not titled Velmark English"
fi

# Another program takes the keyboard; coming back to the editor (its entry
# in the window list, or the window itself without a manager) brings it
# forward with the keyboard on the control that had it: "LOAD", two Tabs
# from "Close", whose Space opens the open dialog.
keys Tab Tab
"$VELMARK" &
other=$!
other_wid=$(wait_window "$other" "Velmark English")
wait_keyboard "$other_wid"
if [ "$managed" = 1 ]; then
  xdotool windowactivate "$wid"
else
  xdotool windowfocus "$wid"
fi
wait_keyboard "$wid"
keys space
dialog=$(wait_window "$editor" "Open")
wait_keyboard "$dialog"
keys Escape
wait_window_gone "$dialog"
wait_keyboard "$wid"
kill "$other"
other=""

# A close request asks the exit question; a second one right after it (a
# double click on the close box) asks nothing more.
"$CLOSE_REQUEST" direct "$wid"
"$CLOSE_REQUEST" direct "$wid"
question=$(wait_window "$editor" "Quit")
wait_keyboard "$question"

# With the question open, close requests to every window of the program go
# nowhere: no second question, and the program runs on.
for id in $(xdotool search --all --pid "$editor" "" 2>/dev/null); do
  "$CLOSE_REQUEST" direct "$id"
  [ "$managed" = 0 ] || "$CLOSE_REQUEST" manager "$id"
done
# A question the requests would stack shows by the time this one is answered.
xdotool windowfocus --sync "$question" 2>/dev/null || true
keys Tab Return                           # No
wait_window_gone "$question"
still_running "$editor"
wait_keyboard "$wid"
[ -z "$(windows_of "$editor" "Quit")" ] || fail "a close request stacked another question"
[ "$(mapped_windows "$editor")" = "$wid" ] || fail "the editor is not the only window after No"

# Through the window manager, as a taskbar asks: the question again; Yes ends
# the program with a normal run's status.
if [ "$managed" = 1 ]; then
  "$CLOSE_REQUEST" manager "$wid"
else
  "$CLOSE_REQUEST" direct "$wid"
fi
question=$(wait_window "$editor" "Quit")
wait_keyboard "$question"
keys Return                               # Yes
expect_quit "$editor"
editor=""
echo "desktop: one window, close requests ask"
