#!/usr/bin/env bash
# Builds the Windows programs and their tests (scripts/build-windows.sh) and
# runs every test registered in that build under Wine: unit tests through
# ctest with Wine as the emulator, cpftool.exe against the Linux cpftool,
# velmark.exe against the Linux editor (what the same steps save),
# and whatever else the Windows build registers. Wine runs in an X server of
# its own with a window manager. Exits non-zero when a test fails, and when
# Wine, Xvfb or mingw-w64 is missing after installing the dependencies:
# the Windows part is never skipped in silence.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_WINDOWS_BUILD_DIR:-$root/build-windows}"
export VELMARK_WINDOWS_BUILD_DIR="$build"

if [ "${1:-}" != "--inside-display" ]; then
  # The Linux cpftool and editor, to compare the Windows ones with.
  linux_build="${VELMARK_BUILD_DIR:-$root/build}"
  VELMARK_BUILD_DIR="$linux_build" VELMARK_BUILD_TARGETS="cpftool editor_tests" \
    "$root/scripts/build.sh"
  "$root/scripts/build-windows.sh" -DVELMARK_LINUX_CPFTOOL="$linux_build/tools/cpftool/cpftool" \
    -DVELMARK_LINUX_EDITOR_TESTS="$linux_build/tests/editor_tests"
  for tool in wine wineserver wineboot Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
      echo "test-windows.sh: $tool is missing after installing the dependencies;" \
        "the Windows tests cannot run" >&2
      exit 1
    fi
  done
  exec "$root/tests/e2e/in_xvfb.sh" --wm 1366x768x24 "$0" --inside-display
fi

# Wine's own folder for these runs, in the build folder: made once, quietly
# (no prompt for Wine's .NET or HTML engines), then kept.
export WINEPREFIX="${VELMARK_WINEPREFIX:-$build/wine-prefix}"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== creating the Wine prefix $WINEPREFIX (once)"
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# A server that stays, and Wine's services started now, with their output
# away from ctest's pipes: else ctest waits for them to close the pipes
# long after the tests have ended.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot >/dev/null 2>&1 </dev/null

echo "== Windows tests under Wine"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
