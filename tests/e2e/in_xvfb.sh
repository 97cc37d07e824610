#!/usr/bin/env bash
# in_xvfb.sh [--wm] SCREEN COMMAND...: runs COMMAND in an X server of its own
# (Xvfb, screen SCREEN such as 1800x1024x24) and ends the server after it; the
# exit status is COMMAND's. With --wm a window manager (openbox) runs in that
# server too, as on a user's desktop, and COMMAND starts once it has taken
# charge of the screen; VELMARK_E2E_WM=1 means the same. The server picks a free display number itself
# (-displayfd), so servers that other runs start at the same moment never
# take the same one, as those of `xvfb-run -a` can. No reset when the last
# client goes: a program started just then would find no server.
set -euo pipefail
wm=${VELMARK_E2E_WM:-0}
if [ "${1:-}" = "--wm" ]; then
  wm=1
  shift
fi
screen=$1
shift

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
manager=
wm_home=
cleanup() {
  [ -z "$manager" ] || kill "$manager" 2>/dev/null || true
  [ -z "$wm_home" ] || rm -rf "$wm_home"
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$number_file"
}
trap cleanup EXIT

# The number arrives as a line once the server accepts clients.
for ((i = 0; i < 200; i++)); do
  [ "$(wc -l <"$number_file")" -eq 0 ] || break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=$(head -n 1 "$number_file")
[ -n "$display" ] || { echo "Xvfb gave no display number within 10s" >&2; exit 1; }

if [ "$wm" = "1" ]; then
  # A fresh configuration folder: the manager's defaults, not a user's.
  wm_home=$(mktemp -d)
  XDG_CONFIG_HOME="$wm_home" DISPLAY=":$display" openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  # The manager announces itself on the root window once it runs.
  for ((i = 0; i < 200; i++)); do
    DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$manager" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.05
  done
  DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "openbox did not take the screen within 10s" >&2; exit 1; }
fi

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
