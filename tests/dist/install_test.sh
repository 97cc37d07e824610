#!/usr/bin/env bash
# What `cmake --install` puts on a desktop, checked in a prefix of its own:
# the desktop entry passes desktop-file-validate without a remark, the file
# type passes the type database's schema (xmllint) and its own tool, and a
# desktop's file layer (GIO, as file managers use it) then takes a .cpf
# file for a pattern file and velmark for the program that opens it.
# Usage: install_test.sh BUILD_DIR SCHEMA VERSION
set -euo pipefail
build=$1
schema=$2
version=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
share=$prefix/share

env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; fail "cmake --install failed"; }

for file in bin/velmark bin/cpftool share/applications/velmark.desktop \
  share/mime/packages/velmark.xml share/icons/hicolor/scalable/apps/velmark.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-velmark-cpf.svg \
  share/metainfo/example.velmark.velmark.metainfo.xml share/man/man1/velmark.1 \
  share/man/man1/cpftool.1 share/bash-completion/completions/cpftool \
  share/zsh/site-functions/_cpftool share/doc/velmark/json-format.md \
  share/velmark/formats/velmark_pattern_file.ksy share/velmark/formats/velmark_pattern_file.hexpat; do
  [ -s "$prefix/$file" ] || fail "$file was not installed"
done

# The desktop entry: no error, warning or hint, and it opens the file type
# with the file it is given.
entry=$share/applications/velmark.desktop
remarks=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate has remarks: $remarks"
grep -qx 'Exec=velmark %f' "$entry" || fail "the entry does not start velmark with the file"
grep -qx 'MimeType=application/x-velmark-cpf;' "$entry" || fail "the entry declares no file type"
grep -qx 'Icon=velmark' "$entry" || fail "the entry names no icon"

# The file type against the database's source format, and as the database
# tool compiled it at install time.
xmllint --noout --relaxng "$schema" "$share/mime/packages/velmark.xml" 2>"$prefix/xmllint.log" ||
  { cat "$prefix/xmllint.log" >&2; fail "the file type does not validate"; }
grep -qx '50:application/x-velmark-cpf:\*\.cpf' "$share/mime/globs2" ||
  fail "the type database has no *.cpf glob: $(cat "$share/mime/globs2")"
grep -qx 'application/x-velmark-cpf=velmark.desktop;' "$share/applications/mimeinfo.cache" ||
  fail "the desktop database does not know velmark opens pattern files"

# The icons: SVG documents.
for icon in "$share"/icons/hicolor/scalable/*/*.svg; do
  [ "$(xmllint --xpath 'namespace-uri(/*)' "$icon")" = "http://www.w3.org/2000/svg" ] ||
    fail "$icon is not an SVG document"
done

# A desktop session that sees only this prefix and the system's types.
export XDG_DATA_HOME=$share XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=$prefix/config
export PATH=$prefix/bin:$PATH
mkdir -p "$XDG_CONFIG_HOME" "$prefix/files"
head -c 193388 /dev/zero >"$prefix/files/boss.cpf"
head -c 193388 /dev/zero >"$prefix/files/LOUD.CPF"
for file in boss.cpf LOUD.CPF; do
  type=$(gio info -a standard::content-type "$prefix/files/$file" |
    sed -n 's/^ *standard::content-type: //p')
  [ "$type" = "application/x-velmark-cpf" ] || fail "$file is taken for $type"
done
handlers=$(gio mime application/x-velmark-cpf)
grep -q '^Default application for .*: velmark.desktop$' <<<"$handlers" ||
  fail "velmark is not the program for pattern files: $handlers"

# The installed programs run, and answer on the command line without a
# display.
headless() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"
}
for program in velmark cpftool; do
  said=$(headless "$prefix/bin/$program" --version)
  [ "$said" = "$program $version" ] || fail "$program --version said: $said"
done
help=$(headless "$prefix/bin/velmark" --help)
grep -q '^Usage: velmark \[FILE\]$' <<<"$help" || fail "velmark --help: $help"
status=0
headless "$prefix/bin/velmark" --bogus boss.cpf >"$prefix/out" 2>"$prefix/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exits $status"
[ ! -s "$prefix/out" ] || fail "an unknown option printed on standard output"
grep -q "^velmark: unknown option '--bogus'$" "$prefix/err" || fail "unknown option: $(cat "$prefix/err")"
echo "1 passed, 0 failed"
