#!/usr/bin/env bash
# Without a display, or with one that no X server answers, the program says
# so in one sentence on standard error and ends with status 2, which a
# script tells from a normal run's 1.
# Usage: no_display_test.sh VELMARK
set -euo pipefail
VELMARK=$1
. "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A display number no server has: no socket for it.
unused=""
for n in $(seq 97 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { unused=$n; break; }
done
[ -n "$unused" ] || fail "no free display number"

check() {
  local what=$1 status=0
  shift
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" timeout "$WAIT_SECONDS" "$VELMARK" \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] || fail "$what: exit status $status, expected 2; stderr: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: stderr is not one line: $(cat "$work/err")"
  grep -q '^velmark: cannot open .*display' "$work/err" || fail "$what: stderr says: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$what: wrote to standard output: $(cat "$work/out")"
}

check "DISPLAY unset" -u DISPLAY
check "DISPLAY empty" DISPLAY=
check "DISPLAY without a server" DISPLAY=":$unused"
check "DISPLAY without a server, xcb asked for" DISPLAY=":$unused" QT_QPA_PLATFORM=xcb
grep -q ":$unused" "$work/err" || fail "the sentence does not name the display: $(cat "$work/err")"
echo "no display: status 2 and one sentence"
