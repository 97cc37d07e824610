#!/usr/bin/env bash
# The editor on an ordinary screen, bare or under a window manager, driven
# from the keyboard: the whole dialog with its title bar is on the screen
# (on one of 1600 x 1200 or more, at its full 852 x 950 pixels), the name
# dialog's title is empty, PageDown on a closed combo box goes to its last
# entry and is saved, and the exit question takes N and Y alone.
# Usage (inside an X server): screens_test.sh VELMARK CPFTOOL
# VELMARK_EXPECT_CLIENT=WxH: the client size the editor must have.
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor
read -r SCREEN_W SCREEN_H <<<"$(xdotool getdisplaygeometry)"

# frame_extents ID: "LEFT RIGHT TOP BOTTOM" of what the window manager puts
# round the window; zeros without one. The manager sets them once it has
# framed the window, which is before it is shown.
frame_extents() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ',')
  echo "${extents:-0 0 0 0}"
}

# client_geometry ID: sets X Y WIDTH HEIGHT of the window's client area in
# root coordinates, as the X server has it (a framed window's position from
# xdotool counts the frame twice).
client_geometry() {
  local info
  info=$(xwininfo -id "$1")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# expect_on_screen ID NAME: the window and its frame lie wholly on the screen.
expect_on_screen() {
  local left right top bottom
  client_geometry "$1"
  read -r left right top bottom <<<"$(frame_extents "$1")"
  echo "$2: ${WIDTH}x${HEIGHT} at $X,$Y, frame $left $right $top $bottom, screen ${SCREEN_W}x${SCREEN_H}"
  [ $((X - left)) -ge 0 ] && [ $((Y - top)) -ge 0 ] ||
    fail "$2's top-left corner or title bar is off the screen"
  [ $((X + WIDTH + right)) -le "$SCREEN_W" ] && [ $((Y + HEIGHT + bottom)) -le "$SCREEN_H" ] ||
    fail "$2 reaches beyond the screen"
}

new_pattern_file in.cpf

"$VELMARK" &
editor=$!
# The editor, not the host window of one pixel that a scale factor makes
# a few pixels large.
deadline=$((SECONDS + WAIT_SECONDS))
while :; do
  wid=$(wait_window "$editor" "Velmark English")
  client_geometry "$wid"
  [ $((WIDTH * HEIGHT)) -lt 10000 ] || break
  [ $SECONDS -lt $deadline ] || fail "no editor window of process $editor within ${WAIT_SECONDS}s"
  sleep 0.05
done
if [ -n "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id')" ]; then
  # Framed before shown; wait a little for the manager to place it.
  deadline=$((SECONDS + WAIT_SECONDS))
  until xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '; do
    [ $SECONDS -lt $deadline ] || fail "the window manager gave the editor no frame"
    sleep 0.05
  done
fi
expect_on_screen "$wid" "the editor"
client_geometry "$wid"
ED_X=$X
ED_Y=$Y
ED_W=$WIDTH
ED_H=$HEIGHT
if [ -n "${VELMARK_EXPECT_CLIENT:-}" ]; then
  [ "${ED_W}x${ED_H}" = "$VELMARK_EXPECT_CLIENT" ] ||
    fail "the editor is ${ED_W}x${ED_H}, expected $VELMARK_EXPECT_CLIENT"
fi

# The name dialog: its template has an empty caption, and so has its title.
click_rect 12 14 25 10                    # Name
name_dialog=$(wait_window "$editor" "")
titles=$(xprop -id "$name_dialog" _NET_WM_NAME WM_NAME)
echo "name dialog: $titles"
grep -q 'velmark' <<<"$titles" && fail "the name dialog's title is not empty: $titles"
expect_on_screen "$name_dialog" "the name dialog"
xdotool windowfocus --sync "$name_dialog" 2>/dev/null || true
keys Escape
wait_window_gone "$name_dialog"

# PageDown on the closed Type combo box: its last entry, the twentieth.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
click_rect 210 45 85 12                   # Type: opens its list
keys Escape                               # closes it; the box keeps the focus
keys Page_Down
click_rect 285 435 35 15                  # SAVE
choose_file "$editor" "Save As" "$work/out.cpf" saved_whole "$work/out.cpf"
changes=$("$CPFTOOL" diff in.cpf out.cpf || true)
grep -q "^pattern 0 row 0 type: 0 .* -> 19 " <<<"$changes" ||
  fail "PageDown did not choose the last type: $changes"

# N says No, Y says Yes.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
known=$(windows_of "$editor" "Quit")
keys Escape
box=$(wait_new_window "$editor" "Quit" "$known")
expect_on_screen "$box" "the exit question"
xdotool windowfocus --sync "$box" 2>/dev/null || true
keys n
wait_window_gone "$box"
kill -0 "$editor" 2>/dev/null || fail "N closed the editor"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
keys Escape
box=$(wait_window "$editor" "Quit")
xdotool windowfocus --sync "$box" 2>/dev/null || true
keys y
expect_quit "$editor" "Y did not close the editor"
editor=""
echo "1 passed, 0 failed"
