#!/usr/bin/env bash
# Packs the Windows build of scripts/build-windows.sh (which runs this as
# its last step) into build-windows/dist/:
#   velmark-windows-<version>.zip   the portable programs, README.txt, docs
#   velmark-windows-<version>.msi   the same files, installed per user
#   SHA256SUMS                      of the zip and the MSI
#   winget/                         the manifest to submit the MSI to winget
#   debug/                          the programs' debugging information, not shipped
# Two runs on one commit give the same bytes in any folder: every time
# stamp is the commit's (SOURCE_DATE_EPOCH when set) and every list sorted.
# Signing: VELMARK_SIGN_PKCS12 names a PKCS#12 file (certificate and key),
# VELMARK_SIGN_PASSWORD its password, VELMARK_SIGN_TIMESTAMP_URL an optional
# time-stamping server; then both programs and the MSI are signed.
# VELMARK_PACKAGE_DIR puts all of it in another folder than build-windows/dist.
# Usage: package-windows.sh [BUILD_DIR]   (default build-windows/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-${VELMARK_WINDOWS_BUILD_DIR:-$root/build-windows}}" && pwd)"
mingw=x86_64-w64-mingw32

for tool in $mingw-objcopy zip msiinfo sha256sum python3 osslsigncode; do
  if ! command -v "$tool" >/dev/null; then
    echo "package-windows.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

version=$(grep -o 'project(velmark .*VERSION [0-9.]*' "$root/CMakeLists.txt" | grep -o '[0-9.]*$')
name="velmark-windows-$version"
dist="${VELMARK_PACKAGE_DIR:-$build/dist}"
stage="$dist/$name"
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
if [ -z "$epoch" ]; then
  echo "package-windows.sh: no git history to date the files by; set SOURCE_DATE_EPOCH" >&2
  exit 1
fi
export TZ=UTC LC_ALL=C SOURCE_DATE_EPOCH="$epoch"

rm -rf "$dist"
mkdir -p "$stage/docs" "$stage/formats" "$dist/debug" "$dist/winget"

#-----------------------------------------------------------------------------
# The programs: stripped, their debugging information kept in debug/ and
# named in each program, so a debugger beside that file finds it.
#-----------------------------------------------------------------------------

programs=("$build/entry/velmark.exe" "$build/tools/cpftool/cpftool.exe")
for program in "${programs[@]}"; do
  [ -f "$program" ] || { echo "package-windows.sh: $program is not built" >&2; exit 1; }
  base=$(basename "$program")
  $mingw-objcopy --only-keep-debug "$program" "$dist/debug/$base.debug"
  (cd "$dist/debug" && $mingw-objcopy --strip-all --add-gnu-debuglink="$base.debug" \
    "$program" "$stage/$base")
done

sign() {
  local file=$1 signed=$1.signed timestamp=()
  [ -n "${VELMARK_SIGN_TIMESTAMP_URL:-}" ] && timestamp=(-ts "$VELMARK_SIGN_TIMESTAMP_URL")
  osslsigncode sign -pkcs12 "$VELMARK_SIGN_PKCS12" -readpass <(printf '%s' "${VELMARK_SIGN_PASSWORD:-}") \
    -h sha256 -n "Velmark English" "${timestamp[@]}" -in "$file" -out "$signed" >/dev/null
  mv "$signed" "$file"
}
if [ -n "${VELMARK_SIGN_PKCS12:-}" ]; then
  [ -f "$VELMARK_SIGN_PKCS12" ] ||
    { echo "package-windows.sh: VELMARK_SIGN_PKCS12 names $VELMARK_SIGN_PKCS12, which does not exist" >&2; exit 1; }
  for program in "${programs[@]}"; do
    sign "$stage/$(basename "$program")"
  done
  signed=yes
else
  signed=""
  echo "Windows build: unsigned (set VELMARK_SIGN_PKCS12 and VELMARK_SIGN_PASSWORD to sign)"
fi

#-----------------------------------------------------------------------------
# The texts, with CRLF line ends so every Notepad shows their lines. One
# line a file: where it comes from, where it goes in the zip (and the MSI).
#-----------------------------------------------------------------------------

licence_statement() {
  # The repository's own statement: the "Files: *" paragraph of debian/copyright.
  printf 'Velmark English\n\n'
  awk '/^Files: \*$/ { found = 1; next }
       found && /^$/ { exit }
       found && /^Copyright: / { sub(/^Copyright: /, "Copyright "); print; print ""; next }
       found && /^License: / { next }
       found { sub(/^ /, ""); print }' "$root/debian/copyright"
}
third_party_notices() {
  printf 'The programs contain code of the following libraries, under these terms.\n'
  local doc
  for doc in nlohmann-json3-dev libcli11-dev mingw-w64-common gcc-mingw-w64-base; do
    printf '\n==== %s (as Debian ships it) ====\n\n' "$doc"
    cat "/usr/share/doc/$doc/copyright"
  done
}
texts=(
  "$root/dist/windows/README.txt:README.txt"
  "$root/docs/json-format.md:docs/json-format.md"
  "licence_statement:LICENSE.txt"
  "third_party_notices:THIRD-PARTY-NOTICES.txt"
  # The format described for other tools, written by this build.
  "$build/tools/formats/velmark_pattern_file.ksy:formats/velmark_pattern_file.ksy"
  "$build/tools/formats/velmark_pattern_file.hexpat:formats/velmark_pattern_file.hexpat"
)
for text in "${texts[@]}"; do
  source=${text%%:*} target=${text#*:}
  if [ -f "$source" ]; then cat "$source"; else "$source"; fi |
    sed 's/\r$//; s/$/\r/' >"$stage/$target"
done

#-----------------------------------------------------------------------------
# The zip: entries sorted, dated by the commit, no owner or extra fields.
#-----------------------------------------------------------------------------

find "$stage" -exec touch -h -d "@$epoch" {} +
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage"/*.exe
(cd "$dist" && find "$name" -type f | sort | zip -q -X -D "$name.zip" -@)

#-----------------------------------------------------------------------------
# The MSI: the zip's files and what dist/windows/velmark.wxs adds.
#-----------------------------------------------------------------------------

msi="$dist/$name.msi"
"$root/scripts/make-msi.sh" "$stage" "$version" "$build/entry/velmark-resources/velmark.ico" "$msi"
product_code=$(msiinfo export "$msi" Property | sed -n 's/^ProductCode\t//p' | tr -d '\r')
maintainers=$(sed -n 's/^Copyright: [0-9-]* //p' "$root/debian/copyright" | head -n 1)
if [ -n "$signed" ]; then sign "$msi"; fi
touch -d "@$epoch" "$dist/$name.zip" "$msi"

(cd "$dist" && sha256sum "$name.zip" "$name.msi" >SHA256SUMS)

#-----------------------------------------------------------------------------
# The winget manifest (schema 1.10.0): version, installer and default locale.
#-----------------------------------------------------------------------------

url="${VELMARK_DOWNLOAD_URL:-https://downloads.invalid/velmark}/$name.msi"
msi_sha256=$(sha256sum "$msi" | cut -d' ' -f1 | tr a-f A-F)
VERSION="$version" URL="$url" SHA256="$msi_sha256" PRODUCT_CODE="$product_code" \
  MAINTAINERS="$maintainers" python3 - "$dist/winget" <<'EOF'
import os, sys
e = os.environ
common = (f"PackageIdentifier: Velmark.VelmarkEnglish\nPackageVersion: {e['VERSION']}\n")
files = {
    "version": ("version", common + "DefaultLocale: en-US\n"),
    "installer": ("installer", common +
        "InstallerType: msi\nScope: user\nInstallModes:\n  - silent\n  - silentWithProgress\n"
        "UpgradeBehavior: install\nFileExtensions:\n  - cpf\nCommands:\n  - cpftool\n"
        f"ProductCode: \"{e['PRODUCT_CODE']}\"\nInstallers:\n  - Architecture: x64\n"
        f"    InstallerUrl: {e['URL']}\n    InstallerSha256: {e['SHA256']}\n"),
    "defaultLocale": ("locale.en-US", common +
        f"PackageLocale: en-US\nPublisher: {e['MAINTAINERS']}\nPackageName: Velmark English\n"
        "License: No license stated (see LICENSE.txt)\n"
        "ShortDescription: Editor of the behaviour patterns of a fighting game's computer "
        "opponent (.cpf files), with cpftool.\n"
        "Tags:\n  - cpf\n  - modding\n  - pattern-editor\n"),
}
for kind, (suffix, body) in files.items():
    name = "Velmark.VelmarkEnglish.yaml" if kind == "version" else f"Velmark.VelmarkEnglish.{suffix}.yaml"
    with open(os.path.join(sys.argv[1], name), "w", newline="\n") as out:
        out.write(f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.1.10.0.schema.json\n")
        out.write(body + f"ManifestType: {kind}\nManifestVersion: 1.10.0\n")
EOF
if [ -z "${VELMARK_DOWNLOAD_URL:-}" ]; then
  echo "Windows build: the winget manifest names no real download; set VELMARK_DOWNLOAD_URL" \
    "to the folder the MSI is published in before submitting it"
fi
echo "Windows build: $dist/$name.zip, $name.msi, SHA256SUMS, winget/"
