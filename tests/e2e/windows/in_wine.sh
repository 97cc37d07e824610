#!/usr/bin/env bash
# in_wine.sh PREFIX SCREEN COMMAND...: runs COMMAND in an X server of its own
# (Xvfb, screen SCREEN such as 1366x768x24) with a window manager (openbox),
# and Wine's services for the prefix PREFIX started in that server first:
# Windows programs that COMMAND starts with `wine` then find them running
# instead of starting them (and holding the test's output open), and each
# hidden window ends without the wait a bare server costs. The prefix is
# made once, quietly, when it does not exist. Everything Wine runs in the
# prefix is ended afterwards. The exit status is COMMAND's.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=""
for program in wine wineserver wineboot Xvfb openbox xdotool xwininfo xprop xmodmap; do
  command -v "$program" >/dev/null || missing+=" $program"
done
if [ -n "$missing" ]; then
  echo "the Windows end-to-end tests cannot run: not installed:$missing" \
    "(scripts/install-deps.sh installs them)" >&2
  exit 1
fi

export WINEPREFIX=$1
screen=$2
shift 2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Names of files and folders in any script: a UTF-8 locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX (once, about half a minute)"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || { echo "wineboot could not make $WINEPREFIX" >&2; exit 1; }
  wineserver -w
fi

# shellcheck disable=SC2016
exec bash "$here/../in_xvfb.sh" --wm "$screen" bash -c '
  set -euo pipefail
  trap "wineserver -k 2>/dev/null || true" EXIT
  wineserver -k 2>/dev/null || true
  wineserver -p
  wineboot >/dev/null 2>&1 || { echo "Wine did not start its services" >&2; exit 1; }
  "$@"
' in_wine "$@"
