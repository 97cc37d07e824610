#!/usr/bin/env bash
# Cross-compiles velmark.exe and cpftool.exe for 64-bit Windows with
# mingw-w64 into build-windows/ (or $VELMARK_WINDOWS_BUILD_DIR), statically
# linked, checks that they need no DLL but the system's, and packs them
# (scripts/package-windows.sh) into build-windows/dist/: the zip, the MSI,
# their SHA256SUMS and the winget manifest.
# Arguments are passed to CMake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMARK_WINDOWS_BUILD_DIR:-$root/build-windows}"
"$root/scripts/install-deps.sh"

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump rsvg-convert icotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-windows.sh: $tool is missing after installing the dependencies" >&2
    exit 1
  fi
done

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
targets=()
for target in ${VELMARK_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"

velmark="$build/entry/velmark.exe"
cpftool="$build/tools/cpftool/cpftool.exe"

# Only DLLs that every Windows has: nothing to ship beside the programs.
system_dlls='^(kernel32|user32|gdi32|comdlg32|comctl32|advapi32|shell32|ole32|oleacc|msvcrt|ws2_32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
for program in "$velmark" "$cpftool"; do
  [ -f "$program" ] || { echo "build-windows.sh: $program was not built" >&2; exit 1; }
  while read -r dll; do
    if ! printf '%s\n' "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
      echo "build-windows.sh: $(basename "$program") needs $dll, which Windows does not have" >&2
      exit 1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
done

# The file dialogs', the shell's and COM's libraries are loaded when first
# needed (platform/kernel/windows/system_library.h): imported, they would be
# loaded, with a dozen others, before the editor's window shows.
if x86_64-w64-mingw32-objdump -p "$velmark" | grep -Eiq 'DLL Name: (comdlg32|shell32|ole32)\.dll'; then
  echo "build-windows.sh: velmark.exe imports comdlg32, shell32 or ole32; call them through SystemFunction" >&2
  exit 1
fi

"$root/scripts/package-windows.sh" "$build"
