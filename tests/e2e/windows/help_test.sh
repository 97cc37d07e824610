#!/usr/bin/env bash
# velmark.exe --help, --version and an unknown option under Wine. Typed in
# a console they open a message box (the console does not wait for a
# program of the windows subsystem, so text would land after its prompt);
# redirected to a file or a pipe they write the text there. The help speaks
# of nothing Windows lacks (a display).
# Usage: help_test.sh VELMARK_EXE, in an X server with a window manager and
# Wine's services for $WINEPREFIX running in it, as scripts/test-windows.sh
# runs the Windows build's tests.
set -euo pipefail
VELMARK=$1
. "$(dirname "$0")/wine_lib.sh"
enter_work_folder box
cp "$VELMARK" velmark.exe

status=0
wine velmark.exe --help >help.txt 2>help.err || status=$?
[ "$status" -eq 0 ] || fail "--help to a file: status $status"
# Text to a file has the system's line ends.
tr -d '\r' <help.txt >help.lf
mv help.lf help.txt
head -n 1 help.txt | grep -qx 'Usage: velmark \[FILE\]' || fail "--help wrote: $(head -n 3 help.txt)"
grep -q '2 for an unknown option\.$' help.txt || fail "the help lists no status 2: $(cat help.txt)"
! grep -qi 'display' help.txt || fail "the help speaks of a display: $(grep -i display help.txt)"
echo "ok: --help to a file"

status=0
wine velmark.exe --bogus 2>&1 >/dev/null | cat >bogus.err || status=$?
[ "$status" -eq 2 ] || fail "--bogus to a pipe: status $status"
grep -q "unknown option '--bogus'" bogus.err || fail "--bogus wrote: $(cat bogus.err)"
echo "ok: an unknown option to a pipe"

# box_shown: a visible window titled "velmark" (the box's caption) is there;
# its id in $id.
box_shown() {
  id=$(xdotool search --all --onlyvisible --name '^velmark$' 2>/dev/null | head -n 1)
  [ -n "$id" ]
}

# Started as from a console's prompt without redirection: "start" gives it
# no standard streams. The answer is a box; Enter closes it and the program
# ends.
for option in --version --help --bogus; do
  wine start /wait velmark.exe "$option" </dev/null >started.out 2>&1 &
  box=$!
  wait_until "$option without streams: a message box" box_shown
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  wait_keyboard "$id"
  keys Return
  wait_window_gone "$id"
  timeout "$WAIT_SECONDS" tail --pid="$box" -f /dev/null || fail "$option: the program did not end"
  wait "$box" || true
  [ ! -s started.out ] || fail "$option without streams wrote: $(cat started.out)"
  echo "ok: $option without streams, a message box"
done
box=""
echo "3 checks passed"
