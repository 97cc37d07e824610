#!/usr/bin/env bash
# bench/startup_windows.sh WINDOWS_BUILD_DIR PROBE [RUNS]
#
# Start-up of velmark.exe under Wine beside its floor, in the X server of
# $DISPLAY: from exec until the "Velmark English" dialog is mapped and
# painted (PROBE is the Linux build's bench/startup_probe, which sees Wine's
# windows as any other X client's), for velmark.exe and direct_dialog.exe
# (the same template at the same font, filled straight through the
# system's dialog manager); the two alternate, RUNS times. Wine's server
# stays up for the whole run, as it does on a desktop where a Windows
# program has run. Prints medians for bench/ratios.awk.
set -euo pipefail
build=$(cd "$1" && pwd)
probe=$(realpath "$2")
runs=${3:-20}
title="Velmark English"
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/startup_lib.sh"
. "$root/scripts/wine-env.sh"
start_wine "${VELMARK_WINEPREFIX:-$build/wine-prefix}"
# There is no window manager here (the probe follows top-level windows, which
# a window manager would reparent): Wine is told to manage its windows
# itself, else each hiding of a window waits two seconds for a window
# manager to withdraw it (velmark.exe hides its host window once at start so
# that the taskbar reads its new style).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

# Both programs as a release ships velmark.exe (scripts/package-windows.sh):
# without their debugging sections, which the package keeps apart (they
# make the build's velmark.exe eight times the size of the one users run).
for program in entry/velmark.exe bench/direct_dialog.exe; do
  x86_64-w64-mingw32-objcopy --strip-all "$build/$program" "$work/$(basename "$program")"
done

command_of() {
  case $1 in
    velmark) echo "wine $work/velmark.exe" ;;
    direct) echo "wine $work/direct_dialog.exe" ;;
  esac
}
measure_startups "$runs" velmark direct
for name in velmark direct; do
  printf 'wine_startup_ms %s %s\n' "$name" "$(median "$name.ms")"
done
echo "runs $runs"
