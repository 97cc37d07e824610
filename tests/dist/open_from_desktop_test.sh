#!/usr/bin/env bash
# A pattern file opened the way a file manager opens it (GIO's "open", which
# picks the program by the file's type), after `cmake --install` to a prefix
# of the test's own: the installed editor comes up with that file loaded, so
# that its first SAVE, confirmed as offered, writes the same bytes back.
# Usage (inside an X server): open_from_desktop_test.sh BUILD_DIR
set -euo pipefail
build=$1
. "$(dirname "$0")/../e2e/lib.sh"

prefix=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$prefix"' EXIT
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; fail "cmake --install failed"; }
export XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=$prefix/config
export PATH=$prefix/bin:$PATH
mkdir -p "$XDG_CONFIG_HOME" "$prefix/my patterns"

file="$prefix/my patterns/boss.cpf"
new_fixture_file "$file" 33
cp "$file" "$prefix/boss.orig"

gio open "$file"
# Started by GIO, the editor is no child of this shell: it is found by its
# window, titled with the file it opened, the only such one in this X
# server that is not 1x1.
deadline=$((SECONDS + WAIT_SECONDS))
wid=
while [ -z "$wid" ]; do
  for id in $(xdotool search --onlyvisible --name '^boss\.cpf - Velmark English$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    eval "$geometry"
    [ $((WIDTH * HEIGHT)) -le 1 ] || wid=$id
  done
  [ $SECONDS -lt $deadline ] || fail "no editor window within ${WAIT_SECONDS}s of gio open"
  [ -n "$wid" ] || sleep 0.05
done
pid=$(xdotool getwindowpid "$wid")
[ "$(readlink "/proc/$pid/exe")" = "$prefix/bin/velmark" ] ||
  fail "the window is not the installed editor's: $(readlink "/proc/$pid/exe")"
editor_geometry "$wid"

click_rect 285 435 35 15                  # SAVE
dialog=$(wait_window "$pid" "Save As")
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep "${SETTLE_SECONDS:-0.5}"
keys Return                               # the name offered: the file opened
answer_yes "$(wait_new_window "$pid" "Save As" "$dialog")"  # replace it? Yes
wait_window_gone "$dialog"

xdotool windowfocus --sync "$wid" 2>/dev/null || true
keys Escape
answer_yes "$(wait_window "$pid" "Quit")"
deadline=$((SECONDS + WAIT_SECONDS))
while kill -0 "$pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the editor did not exit"
  sleep 0.05
done
pid=
cmp -s "$file" "$prefix/boss.orig" || fail "the file opened from the desktop came back changed"
echo "1 passed, 0 failed"
