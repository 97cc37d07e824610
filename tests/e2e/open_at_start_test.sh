#!/usr/bin/env bash
# The editor started with files on its command line, as a file manager or a
# terminal starts it. One file opens as a confirmed LOAD would: the first
# SAVE offers its path, and confirming it writes back the same bytes. A file
# that cannot be loaded brings a message, and the editor goes on with the
# empty document it held. Two files bring a message and open neither.
# Usage (inside an X server): open_at_start_test.sh VELMARK CPFTOOL
set -euo pipefail
VELMARK=$1
CPFTOOL=$2
. "$(dirname "$0")/lib.sh"

enter_work_folder editor
mkdir "my patterns"

new_fixture_file "my patterns/start.cpf" 33
cp "my patterns/start.cpf" start.orig
new_pattern_file empty.orig
new_pattern_file long.cpf
printf 'x' >>long.cpf

# wait_message PID EDITOR: the id of a window titled as the editor that is
# neither the editor nor the program's 1x1 host window: a message box.
wait_message() {
  local deadline=$((SECONDS + WAIT_SECONDS)) id geometry
  while :; do
    for id in $(windows_of "$1" "Velmark English"); do
      [ "$id" != "$2" ] || continue
      geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
      eval "$geometry"
      [ $((WIDTH * HEIGHT)) -gt 1 ] && { echo "$id"; return 0; }
    done
    [ $SECONDS -lt $deadline ] || fail "no message from process $1 within ${WAIT_SECONDS}s"
    sleep 0.05
  done
}

dismiss() {
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  keys Return
  wait_window_gone "$1"
}

# start VELMARK-ARGUMENTS...: starts the editor, sets editor, wid and the
# editor's geometry.
start() {
  "$VELMARK" "$@" &
  editor=$!
  # The title names the file once it has been opened.
  wid=$(wait_window "$editor" ".*Velmark English")
  editor_geometry "$wid"
}

# A relative path with a blank in it, from the folder the editor starts in.
start "my patterns/start.cpf"
click_rect 285 435 35 15                  # SAVE
dialog=$(wait_window "$editor" "Save As")
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep "${SETTLE_SECONDS:-0.5}"
keys Return                               # the name offered, as it stands
answer_yes "$(wait_new_window "$editor" "Save As" "$dialog")"  # replace it? Yes
wait_window_gone "$dialog"
quit_editor "$editor" "$wid"
editor=""
cmp -s "my patterns/start.cpf" start.orig || fail "the file opened at start came back changed"

# expect_refused WHAT VELMARK-ARGUMENTS...: the editor started so brings a
# message, then runs with the empty document it held: a save writes zeros.
expect_refused() {
  local what=$1
  shift
  start "$@"
  dismiss "$(wait_message "$editor" "$wid")"
  click_rect 285 435 35 15                # SAVE
  choose_file "$editor" "Save As" "$work/after.cpf" saved_whole "$work/after.cpf"
  quit_editor "$editor" "$wid"
  editor=""
  cmp -s after.cpf empty.orig || fail "$what changed the document"
  rm after.cpf
}

expect_refused "a file longer than a pattern file" long.cpf
expect_refused "a missing file" missing.cpf
expect_refused "two files at once" "my patterns/start.cpf" long.cpf
echo "1 passed, 0 failed"
