# Helpers for driving the real editor in an X server with xdotool.
# Every wait is bounded; a failed step prints what it waited for and exits.

WAIT_SECONDS=${WAIT_SECONDS:-20}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# enter_work_folder [VAR...]: makes a fresh folder ($work) and goes into it.
# On exit, ends the processes whose ids the named variables hold by then
# (an unset one adds no id: "kill" of an empty id would end the whole
# group) and removes the folder.
enter_work_folder() {
  local ids="" name
  for name in "$@"; do
    ids+="\${$name:-} "
  done
  work=$(mktemp -d)
  # The editors' recovery copies go here, never among the user's.
  XDG_STATE_HOME=$(mktemp -d)
  export XDG_STATE_HOME
  trap "for p in $ids; do kill \"\$p\" 2>/dev/null || true; done; rm -rf \"\$work\" \"\$XDG_STATE_HOME\"" EXIT
  cd "$work"
}

# Template 101 is 379 x 475 dialog units: from the client size of the
# editor window follow the pixels of one unit.
DIALOG_W_DU=379
DIALOG_H_DU=475

# wait_window PID TITLE: prints the id of the visible window of that process
# with exactly that title; the largest one when there are several. xdotool
# matches any one condition unless told --all: the process alone would
# always find the editor (the largest), and an empty title the root window.
# Windows of a single pixel hold nothing to drive and don't count.
wait_window() {
  local pid=$1 title=$2 deadline=$((SECONDS + WAIT_SECONDS)) best best_area id geometry
  while :; do
    best=""
    best_area=1
    for id in $(xdotool search --all --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
      eval "$geometry"
      if [ $((WIDTH * HEIGHT)) -gt "$best_area" ]; then
        best=$id
        best_area=$((WIDTH * HEIGHT))
      fi
    done
    [ -z "$best" ] || { echo "$best"; return 0; }
    [ $SECONDS -lt $deadline ] || fail "no window \"$title\" of process $pid within ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

# windows_of PID TITLE: the ids of the visible windows of that process with
# exactly that title, on one line (none: empty).
windows_of() {
  echo $(xdotool search --all --onlyvisible --pid "$1" --name "^${2}\$" 2>/dev/null)
}

# wait_new_window PID TITLE KNOWN: prints the id of a visible window of that
# process with that title that is not in the list KNOWN (from windows_of): a
# message box that bears the title of a window already there. Windows of a
# single pixel (a host window) don't count.
wait_new_window() {
  local pid=$1 title=$2 known=" $3 " deadline=$((SECONDS + WAIT_SECONDS)) id geometry
  while :; do
    for id in $(windows_of "$pid" "$title"); do
      [[ "$known" != *" $id "* ]] || continue
      geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
      eval "$geometry"
      [ $((WIDTH * HEIGHT)) -gt 1 ] && { echo "$id"; return 0; }
    done
    [ $SECONDS -lt $deadline ] || fail "no new window \"$title\" of process $pid within ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

# wait_window_gone ID: waits until the window is unmapped or destroyed.
wait_window_gone() {
  gone_within "$1" "$WAIT_SECONDS" || fail "window $1 still open after ${WAIT_SECONDS}s"
}

# gone_within ID SECONDS: whether the window is unmapped or destroyed within
# that time.
gone_within() {
  local id=$1 deadline=$((SECONDS + $2))
  while xdotool getwindowname "$id" >/dev/null 2>&1 &&
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# wait_keyboard ID: waits until the window has the keyboard (the X input
# focus); the caller gives it no focus.
wait_keyboard() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "window $1 did not get the keyboard within ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

# wait_until WHAT COMMAND...: waits until COMMAND succeeds; fails naming WHAT
# when it has not within the wait.
wait_until() {
  local what=$1 deadline=$((SECONDS + WAIT_SECONDS))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$what: not within ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

# title_is WID TITLE: waits until the window bears exactly that title.
title_is() {
  wait_until "title \"$2\" (it is \"$(xdotool getwindowname "$1" 2>/dev/null)\")" \
    test "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2"
}

# editor_geometry WID: sets ED_X ED_Y ED_W ED_H (client area, root coordinates).
# Read from xwininfo: under a window manager's frame xdotool counts the
# frame's offset twice.
editor_geometry() {
  local info
  info=$(xwininfo -id "$1")
  ED_X=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
  ED_Y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
  ED_W=$(awk '/^ *Width:/ {print $2}' <<<"$info")
  ED_H=$(awk '/^ *Height:/ {print $2}' <<<"$info")
}

# du_point X Y: prints the root coordinates of a point given in dialog units.
du_point() {
  echo "$((ED_X + $1 * ED_W / DIALOG_W_DU)) $((ED_Y + $2 * ED_H / DIALOG_H_DU))"
}

# click_du X Y: left click at a point given in dialog units. A move to where
# the pointer already is never completes, so it is only asked for when needed.
click_du() {
  local x y
  read -r x y <<<"$(du_point "$1" "$2")"
  eval "$(xdotool getmouselocation --shell)"
  if [ "$X" != "$x" ] || [ "$Y" != "$y" ]; then
    xdotool mousemove --sync "$x" "$y"
  fi
  xdotool click 1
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

# type_text TEXT: types TEXT into the focused window. Characters that the
# keyboard map lacks get keys of their own first: xdotool would map a key to
# each such character and map it back right after pressing it, and a busy
# program that reads the key after the map changed back sees another
# character.
type_text() {
  map_missing_characters "$1"
  xdotool type --delay 20 "$1"
}

map_missing_characters() {
  local LC_ALL=C.UTF-8
  local text=$1 char code i spare_index=0
  local -a spares mapping=()
  case "$text" in *[![:ascii:]]*) ;; *) return 0 ;; esac
  # Keys that nothing is mapped to: "keycode N =" and no more.
  spares=($(xmodmap -pke | awk 'NF == 3 { print $2 }'))
  for ((i = 0; i < ${#text}; i++)); do
    char=${text:i:1}
    case "$char" in [[:ascii:]]) continue ;; esac
    printf -v code 'U%04X' "'$char"
    case " ${mapping[*]} " in *" = $code "*) continue ;; esac
    [ "$spare_index" -lt "${#spares[@]}" ] || fail "no free key left for $char"
    mapping+=("keycode ${spares[spare_index]} = $code")
    spare_index=$((spare_index + 1))
  done
  for i in "${mapping[@]}"; do
    xmodmap -e "$i"
  done
}

# replace_text: selects what the focused edit box holds and types over it.
replace_text() {
  keys ctrl+a
  type_text "$1"
}

# choose_file PID TITLE PATH [COMMAND...]: fills the file dialog of that
# title with a path and confirms it, then, when a COMMAND is given, waits
# until it succeeds: the effect of the choice (a saved file in place), which
# the editor brings about only after the dialog is gone. The dialog lists
# its folder after it is mapped, and on a loaded machine keys typed before
# it settles can go astray: when the dialog is still open after the whole
# wait, the path is typed once more. (Retyping sooner would race a dialog
# that was only slow to take the first typing: closing just before the
# retyped keys arrive, it would let them land in the editor.) Fails when
# the dialog cannot be given the keyboard, closes before the path was
# typed, or the effect never comes.
choose_file() {
  local pid=$1 title=$2 path=$3 dialog attempt taken=""
  shift 3
  dialog=$(wait_window "$pid" "$title")
  for attempt in 1 2; do
    if ! xdotool windowfocus --sync "$dialog" 2>/dev/null; then
      # Gone: the first typing was taken late. Anything else is a failure.
      gone_within "$dialog" 0 && [ "$attempt" -gt 1 ] && { taken=1; break; }
      fail "file dialog \"$title\" could not be given the keyboard before typing $path"
    fi
    sleep "${SETTLE_SECONDS:-0.5}"
    replace_text "$path"
    keys Return
    gone_within "$dialog" "$WAIT_SECONDS" && { taken=1; break; }
    echo "file dialog $dialog still open after typing $path (attempt $attempt)" >&2
  done
  [ -n "$taken" ] || fail "file dialog \"$title\" did not take $path"
  [ $# -eq 0 ] || wait_until "after \"$title\" $path, $*" "$@"
}

# saved_whole PATH: a whole pattern file stands at PATH (a save puts it
# there in one rename, so its full size means it is complete).
saved_whole() {
  [ "$(stat -c %s "$1" 2>/dev/null)" = 193388 ]
}

# answer_yes BOX: Enter on a question box once it has the keyboard; a slow
# program maps the box before it takes keys.
answer_yes() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  keys Return
}

# expect_quit PID [WHAT]: the editor ends, within the wait, with status 1
# (Yes to "Quit"); WHAT names the failure when it does not end. The caller's
# shell must have started PID.
expect_quit() {
  local pid=$1 what=${2:-"editor $1 did not exit"} status=0
  timeout "$WAIT_SECONDS" tail --pid="$pid" -f /dev/null || fail "$what"
  wait "$pid" || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
}

# quit_editor PID WID: Escape, Yes to "Quit", and the editor ends with
# status 1. The caller's shell must have started PID.
quit_editor() {
  xdotool windowfocus --sync "$2" 2>/dev/null || true
  keys Escape
  answer_yes "$(wait_window "$1" "Quit")"
  expect_quit "$1"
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

# new_fixture_file FILE GUARD: the scripts' common file, guard GUARD percent
# and pattern 5 named "Five" whose row 2 is an "A" (command 7); everything
# else zero.
new_fixture_file() {
  new_pattern_file "$1"
  poke "$1" 0 "$(printf '\\x%02x' "$2")"
  poke "$1" "$(name_offset 5)" 'Five'
  poke "$1" "$(row_offset 5 2)" '\x07'
}

# expect_diff A B EXPECTED: the field differences cpftool reports must be
# exactly the expected lines; cpftool must have compared the files (status 0
# equal, 1 different), never given up (2).
expect_diff() {
  local actual status=0
  actual=$("$CPFTOOL" diff "$1" "$2") || status=$?
  [ "$status" -le 1 ] || fail "cpftool diff $1 $2 failed with status $status"
  if [ "$actual" != "$3" ]; then
    echo "expected differences:" >&2
    echo "$3" >&2
    echo "actual differences:" >&2
    echo "$actual" >&2
    fail "$2 does not hold the expected changes"
  fi
}
