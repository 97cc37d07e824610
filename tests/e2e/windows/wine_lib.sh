# Helpers for driving velmark.exe under Wine, on top of ../lib.sh, for the
# scripts beside this one. Source it after setting VELMARK; it checks what
# the scripts need (the programs, an X server with a window manager, the
# built program) and fails naming what is missing.

missing=""
for program in wine xdotool xwininfo xprop xmodmap cmp od; do
  command -v "$program" >/dev/null || missing+=" $program"
done
[ -z "$missing" ] || { echo "FAIL: not installed:$missing (scripts/install-deps.sh)" >&2; exit 1; }
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  { echo "FAIL: no X server with a window manager at DISPLAY=${DISPLAY:-} (scripts/test-windows.sh starts one)" >&2; exit 1; }
[ -f "$VELMARK" ] || { echo "FAIL: $VELMARK is not built" >&2; exit 1; }
# A Windows program's first window under Wine takes a while.
WAIT_SECONDS=${WAIT_SECONDS:-40}
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# Work an editor of an earlier script left behind when it was ended would be
# offered to the first editor of this one: none is left from here on.
rm -rf "${WINEPREFIX:-$HOME/.wine}"/drive_c/users/*/AppData/Local/Velmark

# A path as a Windows program sees it: the root of the file system is Z:.
windows_path() {
  local path=$1
  echo "Z:${path//\//\\}"
}

# select_line: selects what the focused one-line box holds, so that typing
# replaces it. The system's edit boxes take Ctrl+A only in later versions of
# Windows, and not under Wine; Home and Shift+End every one takes.
select_line() {
  keys Home shift+End
}

# replace_line TEXT: types TEXT over what the focused box holds.
replace_line() {
  select_line
  xdotool type --delay 20 -- "$1"
}

# choose_path PID TITLE PATH EDITOR: choose_file of lib.sh, with the path
# typed on the keys the keyboard map has (more would not reach Wine, and
# the spare keys would run out); then the keyboard must come back to the
# editor. Wine gives it back a moment after the dialog has gone: keys typed
# in between would be lost.
choose_path() {
  local dialog attempt
  dialog=$(wait_window "$1" "$2")
  for attempt in 1 2; do
    xdotool windowfocus --sync "$dialog" 2>/dev/null || break  # gone meanwhile
    sleep "${SETTLE_SECONDS:-0.5}"
    select_line
    xdotool type --delay 20 "$3"
    keys Return
    if gone_within "$dialog" $((WAIT_SECONDS / 2)); then
      wait_keyboard "$4"
      return 0
    fi
    echo "file dialog $dialog still open after typing $3 (attempt $attempt)" >&2
  done
  gone_within "$dialog" 0 || fail "file dialog \"$2\" did not take $3"
  wait_keyboard "$4"
}

# answer_quit_with_yes PID WID: gives the editor the keyboard, asks it to
# end with Escape and answers Y.
answer_quit_with_yes() {
  local question
  xdotool windowactivate --sync "$2" 2>/dev/null || xdotool windowfocus --sync "$2"
  wait_keyboard "$2"
  keys Escape
  question=$(wait_window "$1" "Quit")
  wait_keyboard "$question"
  keys y
}

# quit_with_yes PID WID: answer_quit_with_yes, and the editor, started by
# this shell, ends with a normal run's status.
quit_with_yes() {
  answer_quit_with_yes "$1" "$2"
  expect_quit "$1"
}
