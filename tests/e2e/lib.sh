# Helpers for driving the real editor in an X server with xdotool.
# Every wait is bounded; a failed step prints what it waited for and exits.

WAIT_SECONDS=${WAIT_SECONDS:-20}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Template 101 is 379 x 475 dialog units: from the client size of the
# editor window follow the pixels of one unit.
DIALOG_W_DU=379
DIALOG_H_DU=475

# wait_window PID TITLE: prints the id of the visible window of that process
# with exactly that title; the largest one when there are several. xdotool
# matches any one condition unless told --all: the process alone would
# always find the editor (the largest), and an empty title the root window.
wait_window() {
  local pid=$1 title=$2 ids best="" best_area=0 id
  ids=$(timeout "$WAIT_SECONDS" xdotool search --sync --all --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null) ||
    fail "no window \"$title\" of process $pid within ${WAIT_SECONDS}s"
  for id in $ids; do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ $((WIDTH * HEIGHT)) -gt "$best_area" ]; then
      best=$id
      best_area=$((WIDTH * HEIGHT))
    fi
  done
  echo "$best"
}

# wait_window_gone ID: waits until the window is unmapped or destroyed.
wait_window_gone() {
  local id=$1 deadline=$((SECONDS + WAIT_SECONDS))
  while xdotool getwindowname "$id" >/dev/null 2>&1 &&
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; do
    [ $SECONDS -lt $deadline ] || fail "window $id still open after ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

# editor_geometry WID: sets ED_X ED_Y ED_W ED_H (client area, root coordinates).
editor_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  ED_X=$X
  ED_Y=$Y
  ED_W=$WIDTH
  ED_H=$HEIGHT
}

# du_point X Y: prints the root coordinates of a point given in dialog units.
du_point() {
  echo "$((ED_X + $1 * ED_W / DIALOG_W_DU)) $((ED_Y + $2 * ED_H / DIALOG_H_DU))"
}

# click_du X Y: left click at a point given in dialog units.
click_du() {
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(du_point "$1" "$2") click 1
}

# click_rect X Y W H: left click in the middle of a rectangle in dialog units.
click_rect() {
  click_du $(($1 + $3 / 2)) $(($2 + $4 / 2))
}

# drag_du X1 Y1 X2 Y2: drags with the left button between two points.
drag_du() {
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(du_point "$1" "$2") mousedown 1
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(du_point $((($1 + $3) / 2)) "$4")
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(du_point "$3" "$4") mouseup 1
}

keys() {
  xdotool key --delay 30 "$@"
}

type_text() {
  xdotool type --delay 20 "$1"
}

# replace_text: selects what the focused edit box holds and types over it.
replace_text() {
  keys ctrl+a
  type_text "$1"
}

# choose_file PID TITLE PATH: fills the file dialog of that title with a
# path and confirms it.
choose_file() {
  local dialog
  dialog=$(wait_window "$1" "$2")
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  # The dialog lists its folder after it is mapped; let it settle before typing.
  sleep "${SETTLE_SECONDS:-0.5}"
  replace_text "$3"
  keys Return
  wait_window_gone "$dialog"
}

# poke FILE OFFSET BYTES...: writes bytes (given as \xNN escapes) at an offset.
poke() {
  local file=$1 offset=$2
  shift 2
  printf "$*" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# The file layout, for fixtures.
PATTERN_FILE_SIZE=193388
pattern_offset() { echo $((188 + 1892 * $1)); }
row_offset() { echo $((188 + 1892 * $1 + 44 * $2)); }
name_offset() { echo $((189388 + 40 * $1)); }

new_pattern_file() {
  head -c "$PATTERN_FILE_SIZE" /dev/zero >"$1"
}

# expect_diff A B EXPECTED: the field differences cpftool reports must be
# exactly the expected lines.
expect_diff() {
  local actual
  actual=$("$CPFTOOL" diff "$1" "$2") && [ -z "$3" ] && return 0
  if [ "$actual" != "$3" ]; then
    echo "expected differences:" >&2
    echo "$3" >&2
    echo "actual differences:" >&2
    echo "$actual" >&2
    fail "$2 does not hold the expected changes"
  fi
}
