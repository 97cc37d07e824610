#!/usr/bin/env bash
# Takes the README's picture of the editor from the real program: starts it
# in a virtual X server, loads a small sample file, selects a pattern, and
# saves the editor window as docs/editor.png. Needs a build (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_BUILD_DIR:-$root/build}"
if ! command -v import >/dev/null; then
  "$root/scripts/install-deps.sh"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends imagemagick
fi
if [ -z "${DISPLAY:-}" ] || [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside
fi

VELMARK="$build/shell/velmark"
CPFTOOL="$build/tools/cpftool/cpftool"
. "$root/tests/e2e/lib.sh"

work=$(mktemp -d)
trap '[ -n "${editor:-}" ] && kill "$editor" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
new_pattern_file sample.cpf
poke sample.cpf 0 '\x32'
poke sample.cpf "$(name_offset 0)" 'Opening rush'
poke sample.cpf "$(name_offset 1)" 'Anti-air'
poke sample.cpf "$(name_offset 2)" 'Corner pressure'
poke sample.cpf "$(row_offset 1 0)" '\x05'
poke sample.cpf "$(row_offset 1 1)" '\x10\x00\x00\x00\x00\x00\x0c'
poke sample.cpf "$(row_offset 1 2)" '\x11'
poke sample.cpf "$(($(pattern_offset 1) + 1760 + 4 * 5))" '\x4b'
poke sample.cpf "$(($(pattern_offset 1) + 1760 + 4 * 25))" '\x1e'

"$VELMARK" &
editor=$!
wid=$(wait_window "$editor" "Velmark English")
editor_geometry "$wid"
click_rect 285 455 35 15                  # LOAD
choose_file "$editor" "Open" "$work/sample.cpf"
click_du 20 35
keys Home Down                            # pattern 1
click_du 120 35
keys Home Down                            # row 1: a special command
sleep 1.2                                 # the status label follows within a second
mkdir -p "$root/docs"
import -window "$wid" "$root/docs/editor.png"
echo "wrote docs/editor.png"
