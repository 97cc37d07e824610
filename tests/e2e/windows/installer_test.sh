#!/usr/bin/env bash
# The MSI of scripts/build-windows.sh under Wine, as a user without
# administrator rights meets it:
#   1. a silent install puts the zip's files in the user's programs folder,
#      the .cpf association, the Start-menu shortcut and the uninstaller's
#      entry in place;
#   2. "start" on a .cpf file opens the installed velmark.exe with that
#      file (its title names it); cpftool runs by its bare name in a new cmd;
#   3. a silent uninstall leaves no file, key, shortcut or PATH entry;
#   4. version N-1 (the same files and one more, made here from the zip's
#      folder) upgraded to N leaves no file and no entry of N-1.
# Usage: installer_test.sh VELMARK_EXE PACKAGE_DIR VERSION, in an X server
# with a window manager and Wine's services for $WINEPREFIX running in it,
# as scripts/test-windows.sh runs the Windows build's tests.
set -euo pipefail
VELMARK=$1
package_dir=$2
version=$3
root="$(cd "$(dirname "$0")/../../.." && pwd)"
. "$(dirname "$0")/wine_lib.sh"
for tool in msiinfo wine; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh)"
done
name="velmark-windows-$version"
msi="$package_dir/$name.msi"
stage="$package_dir/$name"
[ -f "$msi" ] && [ -d "$stage" ] || fail "$msi or $stage is missing (scripts/build-windows.sh makes them)"
enter_work_folder editor

user_home=$(echo "${WINEPREFIX:-$HOME/.wine}"/drive_c/users/"$(id -un)")
install_dir="$user_home/AppData/Local/Programs/Velmark English"
shortcut="$user_home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Velmark English.lnk"
# Windows keeps the uninstaller entry of a per-user install in the user's
# hive; Wine in the machine's. Either will do, the entry must be there once.
uninstall_keys=('HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
  'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')
product_code() { msiinfo export "$1" Property | sed -n 's/^ProductCode\t//p' | tr -d '\r'; }
# entry_version CODE: the version of the uninstaller entry of that product
# (empty: none).
entry_version() {
  local key
  for key in "${uninstall_keys[@]}"; do
    reg_value "$key\\$1" DisplayVersion && return 0
  done
  return 0
}

# reg_value KEY [NAME]: the value's data as "reg query" shows it; fails
# when there is no such value.
reg_value() {
  local out
  if [ $# -eq 2 ]; then
    out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1
  else
    out=$(wine reg query "$1" /ve 2>/dev/null) || return 1
  fi
  printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^ *[^ ].*  *REG_[A-Z_]*  *//p' | head -n 1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
msiexec() {
  local status=0
  wine msiexec "$@" >/dev/null 2>&1 </dev/null || status=$?
  return $status
}
# user_path: the PATH of the user's own environment, as a new console gets it.
user_path() { reg_value 'HKCU\Environment' PATH || true; }

# installed_as STAGE: the install folder holds exactly STAGE's files.
installed_as() {
  [ -d "$install_dir" ] || fail "no install folder $install_dir"
  diff <(cd "$1" && find . -type f | sort) <(cd "$install_dir" && find . -type f | sort) >&2 ||
    fail "the install folder holds other files than $1 (above: < missing, > extra)"
  (cd "$1" && find . -type f) | while read -r file; do
    cmp -s "$1/$file" "$install_dir/$file" || fail "installed $file differs from $1/$file"
  done
}

# nothing_left: no trace of any version of the product.
nothing_left() {
  [ ! -e "$install_dir" ] || fail "uninstall left $(cd "$install_dir" && find . | tr '\n' ' ')"
  [ ! -e "$shortcut" ] || fail "uninstall left the shortcut"
  local key
  for key in 'HKCR\.cpf' 'HKCR\Velmark.PatternFile' 'HKCR\Applications\velmark.exe' \
    'HKCU\Software\Classes\.cpf' 'HKCU\Software\Classes\Velmark.PatternFile' \
    'HKCU\Software\Velmark English'; do
    ! key_exists "$key" || fail "uninstall left the key $key"
  done
  for key in "${uninstall_keys[@]}"; do
    ! wine reg query "$key" /s 2>/dev/null | grep -qi 'Velmark' ||
      fail "uninstall left an uninstaller entry under $key"
  done
  ! user_path | grep -qi 'Velmark English' || fail "uninstall left PATH as $(user_path)"
}

#-----------------------------------------------------------------------------
# 1. Install
#-----------------------------------------------------------------------------

# A trace of an earlier failed run would hide what this one does.
msiexec /x "$(windows_path "$msi")" /qn || true
nothing_left

msiexec /i "$(windows_path "$msi")" /qn || fail "msiexec /i $name.msi /qn failed"
installed_as "$stage"
echo "ok: installed the zip's files in $install_dir"

# The classes as the shell reads them (on Windows the user's own merged over
# the machine's; Wine keeps those of a per-user package with the machine's).
windows_dir=$(wine winepath -w "$install_dir" 2>/dev/null | tr -d '\r')
[ "$(reg_value 'HKCR\.cpf')" = Velmark.PatternFile ] ||
  fail ".cpf is associated with \"$(reg_value 'HKCR\.cpf' || true)\""
reg_value 'HKCR\.cpf\OpenWithProgids' Velmark.PatternFile >/dev/null ||
  fail "velmark is not under .cpf's Open with"
command=$(reg_value 'HKCR\Velmark.PatternFile\shell\open\command')
[ "$command" = "\"$windows_dir\\velmark.exe\" \"%1\"" ] || fail "the open verb is $command"
icon=$(reg_value 'HKCR\Velmark.PatternFile\DefaultIcon')
[ "$icon" = "\"$windows_dir\\velmark.exe\",1" ] || fail "the document icon is $icon"
echo "ok: .cpf is a pattern file opened by $command, with the icon $icon"

[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"
grep -qa 'velmark.exe' "$shortcut" || fail "the shortcut does not lead to velmark.exe"
echo "ok: the Start-menu shortcut"

entry=$(product_code "$msi")
has_entry() { [ "$(entry_version "$1")" = "$2" ]; }
wait_until "the uninstaller entry $entry of version $version (it is \"$(entry_version "$entry")\")" \
  has_entry "$entry" "$version"
echo "ok: the uninstaller entry of version $version"

#-----------------------------------------------------------------------------
# 2. Use: a .cpf file opened by "start", cpftool by its bare name
#-----------------------------------------------------------------------------

new_pattern_file "$work/boss.cpf"
wine cmd /c start "" "$(windows_path "$work/boss.cpf")" >/dev/null 2>&1 </dev/null &
editor_window() {
  window=$(xdotool search --all --onlyvisible --name '^boss\.cpf - Velmark English$' 2>/dev/null |
    head -n 1)
  [ -n "$window" ]
}
wait_until "a window \"boss.cpf - Velmark English\" after start boss.cpf" editor_window
editor=$(xdotool getwindowpid "$window")
tr '\0' ' ' <"/proc/$editor/cmdline" | grep -q 'Programs\\Velmark English\\velmark.exe' ||
  fail "the window is not the installed velmark.exe's: $(tr '\0' ' ' <"/proc/$editor/cmdline")"
echo "ok: start boss.cpf opened the installed velmark.exe with boss.cpf"
answer_quit_with_yes "$editor" "$window"
timeout "$WAIT_SECONDS" tail --pid="$editor" -f /dev/null || fail "the editor did not end after Yes"
editor=""

# A new console: its environment is made anew from the user's settings.
out=$(cd "$work" && wine cmd /c cpftool --version 2>&1 </dev/null | tr -d '\r') ||
  fail "cpftool by its bare name in a new cmd: $out"
printf '%s\n' "$out" | grep -qF "$version" || fail "cpftool --version in a new cmd printed: $out"
echo "ok: cpftool by its bare name in a new cmd"

#-----------------------------------------------------------------------------
# 3. Uninstall
#-----------------------------------------------------------------------------

msiexec /x "$(windows_path "$msi")" /qn || fail "msiexec /x $name.msi /qn failed"
nothing_left
echo "ok: a silent uninstall left nothing"

#-----------------------------------------------------------------------------
# 4. Upgrade from version N-1
#-----------------------------------------------------------------------------

IFS=. read -r major minor patch <<<"$version"
if [ "$patch" -gt 0 ]; then
  older="$major.$minor.$((patch - 1))"
elif [ "$minor" -gt 0 ]; then
  older="$major.$((minor - 1)).65535"
else
  older="$((major - 1)).255.65535"
fi
cp -r "$stage" "$work/older"
echo "A file only version $older has." >"$work/older/OLD-NOTES.txt"
SOURCE_DATE_EPOCH=$(stat -c %Y "$msi") "$root/scripts/make-msi.sh" "$work/older" "$older" \
  "$(dirname "$VELMARK")/velmark-resources/velmark.ico" "$work/older.msi"
msiexec /i "$(windows_path "$work/older.msi")" /qn || fail "installing version $older failed"
installed_as "$work/older"
msiexec /i "$(windows_path "$msi")" /qn || fail "the upgrade to $version failed"
installed_as "$stage"
[ -z "$(entry_version "$(product_code "$work/older.msi")")" ] ||
  fail "the uninstaller entry of version $older is left after the upgrade"
[ "$(entry_version "$entry")" = "$version" ] ||
  fail "no uninstaller entry of version $version after the upgrade"
[ "$(user_path | grep -o 'Velmark English' | wc -l)" -eq 1 ] ||
  fail "PATH after the upgrade names the install folder other than once: $(user_path)"
echo "ok: version $older upgraded to $version leaves none of $older's files or entries"
msiexec /x "$(windows_path "$msi")" /qn || fail "uninstalling after the upgrade failed"
nothing_left
echo "ok: uninstalled after the upgrade, nothing left"
