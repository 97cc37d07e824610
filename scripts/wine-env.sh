# Sourced by the scripts that run our Windows programs under Wine:
#   . scripts/wine-env.sh; start_wine PREFIX
# Wine's own folder PREFIX (made once, quietly: no prompt for Wine's .NET or
# HTML engines, then kept), a server that stays until the calling script
# ends, and Wine's services started now, with their output away from the
# caller's pipes: else ctest waits for them to close the pipes long after
# the tests have ended.
start_wine() {
  export WINEPREFIX="$1"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the Wine prefix $WINEPREFIX (once)"
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wineboot >/dev/null 2>&1 </dev/null
  # A program that faults ends with its report on standard error, as a
  # crash on a user's machine would end it, instead of waiting on Wine's
  # crash dialog that no one answers.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1
}
