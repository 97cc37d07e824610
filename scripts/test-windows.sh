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

# Wine's own folder for these runs, in the build folder.
. "$root/scripts/wine-env.sh"
start_wine "${VELMARK_WINEPREFIX:-$build/wine-prefix}"

echo "== Windows tests under Wine"
# VELMARK_WINDOWS_TESTS=REGEX runs only the tests it matches.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" \
  -R "${VELMARK_WINDOWS_TESTS:-.}"
