#!/usr/bin/env bash
# The editor on a desktop with a panel: a dock window along the bottom edge
# reserves room (_NET_WM_STRUT_PARTIAL), and the editor, its frame, every
# control in it and every control of its message boxes lie wholly inside
# the work area the window manager announces, never under the panel.
# Controls and their places are read as a screen reader reads them
# (AT-SPI), so this runs in a D-Bus session of its own.
# Usage (inside an X server with a window manager):
#   dbus-run-session -- panel_test.sh VELMARK PANEL_PIXELS
set -euo pipefail
VELMARK=$1
PANEL=$2
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"

enter_work_folder panel editor
/usr/bin/python3 "$HERE/dock_window.py" bottom "$PANEL" >"$work/panel.out" &
panel=$!
read -r SCREEN_W SCREEN_H <<<"$(xdotool getdisplaygeometry)"
# The manager announces the area once it has taken the panel's strut.
area_without_panel() {
  local area
  area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.* = //p' | cut -d, -f1-4 | tr -d ' ')
  [ "$area" = "0,0,$SCREEN_W,$((SCREEN_H - PANEL))" ]
}
wait_until "the work area without the ${PANEL} px panel" area_without_panel
AREA_BOTTOM=$((SCREEN_H - PANEL))
echo "screen ${SCREEN_W}x${SCREEN_H}, work area 0,0 to ${SCREEN_W},${AREA_BOTTOM}"

# A screen reader asks for what the desktop offers once it is enabled.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
  variant:boolean:true >/dev/null

# frame_of ID: "X Y W H" of the window with its frame, in root coordinates.
frame_of() {
  local info x y w h left right top bottom
  info=$(xwininfo -id "$1")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
  read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ',')"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# inside_area WHAT X Y W H: the rectangle lies wholly inside the work area.
inside_area() {
  local what=$1 x=$2 y=$3 w=$4 h=$5
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$SCREEN_W" ] &&
    [ $((y + h)) -le "$AREA_BOTTOM" ] ||
    fail "$what at $x,$y size ${w}x$h is not inside the work area (ends at $AREA_BOTTOM)"
}

# expect_window_inside ID TITLE ROLE: the window with its frame, and each
# of its controls, inside the work area; prints how many controls it checked.
expect_window_inside() {
  local id=$1 title=$2 window_role=$3 frame count=0 x y w h role name
  frame=$(frame_of "$id")
  echo "$title: frame $frame"
  inside_area "the frame of \"$title\"" $frame
  while IFS=$'\t' read -r x y w h role name; do
    inside_area "$role \"$name\" of \"$title\"" "$x" "$y" "$w" "$h"
    count=$((count + 1))
  done < <(/usr/bin/python3 "$HERE/a11y_tree.py" extents "$title" "$window_role" | tail -n +2)
  [ "$count" -ge 2 ] || fail "only $count controls of \"$title\" found"
  echo "$title: $count controls inside the work area"
}

# A folder with a name of 255 bytes: loading it at start brings a message
# whose path is long enough to push a button off a screen.
long_name=$(printf 'f%.0s' $(seq 1 255))
mkdir "$work/$long_name"
new_pattern_file in.cpf

"$VELMARK" "$work/$long_name" &
editor=$!
# The message comes over the editor, with the same title: the smaller one.
message_and_editor() {
  local ids
  ids=$(windows_of "$editor" "Velmark English")
  [ "$(wc -w <<<"$ids")" -eq 2 ] || return 1
  box=$(for id in $ids; do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    echo "$((WIDTH * HEIGHT)) $id"
  done | sort -n | head -n 1 | cut -d' ' -f2)
}
wait_until "the editor and its message" message_and_editor
expect_window_inside "$box" "Velmark English" alert
xdotool windowfocus --sync "$box" 2>/dev/null || true
keys Return
wait_window_gone "$box"

wid=$(wait_window "$editor" "Velmark English")
expect_window_inside "$wid" "Velmark English" dialog

known=$(windows_of "$editor" "Quit")
xdotool windowfocus --sync "$wid" 2>/dev/null || true
keys Escape
quit=$(wait_new_window "$editor" "Quit" "$known")
expect_window_inside "$quit" "Quit" alert
answer_yes "$quit"
expect_quit "$editor"
editor=""
echo "1 passed, 0 failed"
