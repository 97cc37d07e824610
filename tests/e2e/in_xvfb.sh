#!/usr/bin/env bash
# in_xvfb.sh SCREEN COMMAND...: runs COMMAND in an X server of its own (Xvfb,
# screen SCREEN such as 1800x1024x24) and ends the server after it; the exit
# status is COMMAND's. The server picks a free display number itself
# (-displayfd), so servers that other runs start at the same moment never
# take the same one, as those of `xvfb-run -a` can. No reset when the last
# client goes: a program started just then would find no server.
set -euo pipefail
screen=$1
shift

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$number_file"' EXIT

# The number arrives as a line once the server accepts clients.
for ((i = 0; i < 200; i++)); do
  [ "$(wc -l <"$number_file")" -eq 0 ] || break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
display=$(head -n 1 "$number_file")
[ -n "$display" ] || { echo "Xvfb gave no display number within 10s" >&2; exit 1; }

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
