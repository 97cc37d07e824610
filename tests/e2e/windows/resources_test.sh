#!/usr/bin/env bash
# The resources of the programs as shipped (the zip's folder that
# scripts/package-windows.sh makes), read from the files with a PE
# resource reader (wrestool): each program's icon with every size, the
# document icon in velmark.exe, the version information equal to the
# project's version, and the manifest's declarations. Any one missing
# fails, naming the program and what is missing.
# Usage: resources_test.sh PACKAGE_FOLDER VERSION
set -euo pipefail
folder=$(cd "$1" && pwd)
version=$2
root="$(cd "$(dirname "$0")/../../.." && pwd)"
. "$(dirname "$0")/../lib.sh"
for tool in wrestool icotool xmllint python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done
enter_work_folder

icon_sizes="16 20 24 32 40 48 64 256"

# check_icon EXE NAME WHAT: the group icon NAME holds every size.
check_icon() {
  local sizes
  wrestool -x --type=group_icon --name="$2" -o "$work/icon.ico" "$1" 2>/dev/null
  [ -s "$work/icon.ico" ] || fail "$(basename "$1") has no $3 (group icon $2)"
  sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' |
    sort -t x -n | uniq | tr '\n' ' ')
  [ "$sizes" = "$(printf '%sx%s ' $(for s in $icon_sizes; do echo "$s $s"; done))" ] ||
    fail "$(basename "$1"): $3 has the sizes $sizes, not each of $icon_sizes"
  rm -f "$work/icon.ico"
}

# version_strings EXE: "Key=Value" for each string of the version
# information, then "FileVersion#=a.b.c.d" and "ProductVersion#=a.b.c.d"
# from its fixed part.
version_strings() {
  wrestool -x --type=version --raw "$1" 2>/dev/null | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
def align(offset):
    return (offset + 3) & ~3
# Each node: its length, the length of its value (characters for text, else
# bytes), whether the value is text, its key, then value and children.
def walk(offset, limit):
    while offset + 6 <= limit:
        length, value_length, text = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            return
        end = offset + 6
        while data[end:end + 2] != b"\0\0":
            end += 2
        key = data[offset + 6:end].decode("utf-16-le")
        value = align(end + 2)
        size = value_length * 2 if text else value_length
        if key == "VS_VERSION_INFO" and size >= 24:
            ms, ls, pms, pls = struct.unpack_from("<4I", data, value + 8)
            for name, high, low in (("FileVersion#", ms, ls), ("ProductVersion#", pms, pls)):
                print("%s=%d.%d.%d.%d" % (name, high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF))
        elif text and value_length:
            print("%s=%s" % (key, data[value:value + size].decode("utf-16-le").rstrip("\0")))
        walk(align(value + size), offset + length)
        offset = align(offset + length)
walk(0, len(data))
'
}

# manifest_has EXE XPATH WHAT: the manifest answers XPATH with something.
manifest_has() {
  local found
  found=$(xmllint --xpath "$2" "$work/manifest.xml" 2>/dev/null || true)
  [ -n "$found" ] || fail "$(basename "$1"): the manifest does not declare $3"
}

copyright=$(sed -n 's/^Copyright: /Copyright /p' "$root/debian/copyright" | head -n 1)
for program in velmark cpftool; do
  exe="$folder/$program.exe"
  [ -f "$exe" ] || fail "$exe is not there (scripts/build-windows.sh makes it)"

  check_icon "$exe" 32512 "application icon"
  [ "$program" != velmark ] || check_icon "$exe" 32513 "document icon of .cpf files"
  echo "ok: $program.exe: icons of $icon_sizes pixels"

  version_strings "$exe" >"$work/version.txt"
  for expected in "FileVersion=$version" "ProductVersion=$version" "FileVersion#=$version.0" \
    "ProductVersion#=$version.0" "ProductName=Velmark English" "OriginalFilename=$program.exe" \
    "LegalCopyright=$copyright"; do
    grep -qxF "$expected" "$work/version.txt" ||
      fail "$program.exe: no $expected in its version information: $(tr '\n' ';' <"$work/version.txt")"
  done
  grep -q '^FileDescription=.' "$work/version.txt" || fail "$program.exe: no FileDescription"
  echo "ok: $program.exe: version information of $version"

  wrestool -x --type=24 --raw "$exe" >"$work/manifest.xml" 2>/dev/null || true
  [ -s "$work/manifest.xml" ] || fail "$program.exe has no manifest"
  asm1="namespace-uri()='urn:schemas-microsoft-com:asm.v1'"
  settings="//*[local-name()='windowsSettings']"
  manifest_has "$exe" "//*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity' and \
@name='Microsoft.Windows.Common-Controls' and @version='6.0.0.0' and \
@publicKeyToken='6595b64144ccf1df' and ../../../*[$asm1]]" "Common Controls 6"
  manifest_has "$exe" "$settings/*[local-name()='dpiAwareness' and \
namespace-uri()='http://schemas.microsoft.com/SMI/2016/WindowsSettings' and \
starts-with(normalize-space(.), 'PerMonitorV2')]" "PerMonitorV2 DPI awareness"
  manifest_has "$exe" "$settings/*[local-name()='dpiAware' and \
namespace-uri()='http://schemas.microsoft.com/SMI/2005/WindowsSettings' and \
normalize-space(.)='true/pm']" "the older per-monitor DPI awareness as a fallback"
  manifest_has "$exe" "$settings/*[local-name()='longPathAware' and normalize-space(.)='true']" \
    "long-path awareness"
  for os in 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
    4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 35138b9a-5d96-4fbd-8e2d-a2440225f93a; do
    manifest_has "$exe" "//*[local-name()='supportedOS' and @Id='{$os}']" "the system {$os}"
  done
  echo "ok: $program.exe: manifest with visual styles, PerMonitorV2, long paths, systems 7 to 11"
done
