#!/usr/bin/env bash
# Runs the editor's layout test (EditorLayoutTest in layout_test.cpp) and the
# dialog font's (DialogFontTest in dialog_template_test.cpp) at the scalings
# users choose: Wine's LogPixels of 96, 120 and 144 (100, 125 and
# 150 %), set in the prefix's registry before each run, as Windows' display
# settings set it; the value the prefix had comes back at the end.
# Usage: layout_dpi_test.sh PLATFORM_WINDOWS_TESTS_EXE, with Wine's services
# for $WINEPREFIX running in an X server, as scripts/test-windows.sh runs
# the Windows build's tests. Nothing else may run in the prefix meanwhile.
set -euo pipefail
tests=$1
key='HKCU\Control Panel\Desktop'
before=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' |
  awk '$1 == "LogPixels" {print $3}') || true
restore() {
  if [ -n "$before" ]; then
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1 || true
  else
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
trap restore EXIT
for dpi in 96 120 144; do
  wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    { echo "FAIL: cannot set LogPixels to $dpi" >&2; exit 1; }
  echo "== $dpi dpi"
  VELMARK_EXPECT_DPI=$dpi wine "$tests" --gtest_filter='EditorLayoutTest.*:DialogFontTest.*' ||
    { echo "FAIL: the layout at $dpi dpi" >&2; exit 1; }
done
echo "the layout holds at 96, 120 and 144 dpi"
