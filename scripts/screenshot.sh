#!/usr/bin/env bash
# Takes the README's picture of the editor from the real program: starts it
# in a virtual X server, loads a small sample file, selects a pattern, and
# saves the editor window as docs/editor.png. Needs a build (scripts/build.sh);
# builds the start-up probe (bench/startup_probe) in build-bench/ to see the
# window's first paint.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_BUILD_DIR:-$root/build}"
bench_build="${VELMARK_BENCH_DIR:-$root/build-bench}"
if [ "${1:-}" != "--inside" ]; then
  if ! command -v import >/dev/null; then
    "$root/scripts/install-deps.sh"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends imagemagick
  fi
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
  cmake -S "$root" -B "$bench_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMARK_BENCH=ON \
    -DVELMARK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$bench_build" --target startup_probe >/dev/null
  exec "$root/tests/e2e/in_xvfb.sh" 1280x1024x24 env QT_QPA_PLATFORM=xcb bash "$0" --inside
fi

VELMARK="$build/entry/velmark"
CPFTOOL="$build/tools/cpftool/cpftool"
. "$root/tests/e2e/lib.sh"

work=$(mktemp -d)
# Recovery copies of the editor go here, never among the user's.
XDG_STATE_HOME="$work/.state"
export XDG_STATE_HOME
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

# The editor starts; the probe says which window it painted first.
read -r wid editor < <("$bench_build/bench/startup_probe" --leave "Velmark English" "$VELMARK") || true
[ -n "${editor:-}" ] || fail "the editor window was not painted"
editor_geometry "$wid"
click_rect 285 455 35 15                  # LOAD
choose_file "$editor" "Open" "$work/sample.cpf"

# The status label follows a selection at the editor's next timer tick:
# wait until its pixels change.
read -r label_x label_y <<<"$(du_point 210 5)"
read -r label_end_x label_end_y <<<"$(du_point 280 15)"
label_crop="$((label_end_x - label_x))x$((label_end_y - label_y))+$((label_x - ED_X))+$((label_y - ED_Y))"
label_pixels() { import -window "$wid" -crop "$label_crop" rgb:- | md5sum; }
label_changed_from() { [ "$(label_pixels)" != "$1" ]; }

before=$(label_pixels)
click_du 20 35
keys Home Down                            # pattern 1
wait_until "the status label showing pattern 1" label_changed_from "$before"
before=$(label_pixels)
click_du 120 35
keys Home Down                            # row 1: a special command
wait_until "the status label showing row 1" label_changed_from "$before"
mkdir -p "$root/docs"
import -window "$wid" "$root/docs/editor.png"
echo "wrote docs/editor.png"
