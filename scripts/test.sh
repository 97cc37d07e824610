#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; builds the Windows
# programs and runs their tests under Wine (scripts/test-windows.sh); runs a session of
# the editor under memcheck and each fuzzer for a bounded time; then builds
# everything again with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more, the end-to-end
# sessions of the real program included. Exits non-zero if anything fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen

echo "== build"
VELMARK_BUILD_DIR="$root/build" "$root/scripts/build.sh"
echo "== tests"
# A build that registered no tests at all is a failure, not a pass; parts
# that cannot run (no Xvfb, no fuzzer) fail by themselves.
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

if [ "${VELMARK_SKIP_WINDOWS:-0}" != "1" ]; then
  echo "== Windows build, its tests under Wine"
  # Fails, never skips, when mingw-w64 or Wine is missing.
  VELMARK_BUILD_DIR="$root/build" "$root/scripts/test-windows.sh"
fi

if [ "${VELMARK_SKIP_VALGRIND:-0}" != "1" ]; then
  echo "== a session of the editor under memcheck"
  # About half a minute; the bound only stops a session that hangs.
  timeout 900 "$root/scripts/valgrind.sh"
fi

if [ "${VELMARK_SKIP_FUZZ:-0}" != "1" ]; then
  echo "== fuzzing, bounded"
  "$root/scripts/fuzz.sh" "${VELMARK_FUZZ_RUNS:-20000}"
fi

if [ "${VELMARK_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== sanitizer build"
  VELMARK_BUILD_DIR="$root/build-asan" "$root/scripts/build.sh" -DVELMARK_SANITIZE=ON
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir "$root/build-asan" --output-on-failure --no-tests=error -j "$jobs"
fi

# Parts left out on request are named, so that a short run never reads as a full one.
skipped=""
[ "${VELMARK_SKIP_WINDOWS:-0}" != "1" ] || skipped+=" windows"
[ "${VELMARK_SKIP_VALGRIND:-0}" != "1" ] || skipped+=" memcheck-session"
[ "${VELMARK_SKIP_FUZZ:-0}" != "1" ] || skipped+=" fuzzing"
[ "${VELMARK_SKIP_SANITIZERS:-0}" != "1" ] || skipped+=" sanitizer-build"
if [ -n "$skipped" ]; then
  echo "== NOT a full run: skipped on request:$skipped"
else
  echo "== every part of the suite ran"
fi
