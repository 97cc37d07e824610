#!/usr/bin/env bash
# Makes the per-user MSI of the files in FOLDER (every file in it, in its
# sub-folders too) and what dist/windows/velmark.wxs adds, as version
# VERSION, with ICON for the list of installed programs.
# scripts/package-windows.sh runs it on the zip's folder; the installer's
# test on an older version. wixl stamps the time it runs and a random
# package code: it runs at SOURCE_DATE_EPOCH (the commit's time), and the
# codes are made from the version and the contents (the folders' ids in
# the order listed), so one commit gives the same bytes.
# Usage: make-msi.sh FOLDER VERSION ICON OUT.msi
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 4 ] || { echo "usage: make-msi.sh FOLDER VERSION ICON OUT.msi" >&2; exit 2; }
folder=$(cd "$1" && pwd) version=$2 icon=$3 msi=$4

for tool in wixl wixl-heat msibuild faketime python3 sha256sum; do
  command -v "$tool" >/dev/null ||
    { echo "make-msi.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
: "${SOURCE_DATE_EPOCH:?make-msi.sh: set SOURCE_DATE_EPOCH to the time the package carries}"
export TZ=UTC LC_ALL=C

uuid_of() {
  python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.NAMESPACE_URL, sys.argv[1])).upper())' "$1"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl-heat names the components and files by their paths, but each folder
# by a random number: the folders are numbered here in the order listed.
(cd "$folder" && find . -type f | sort |
  wixl-heat --var var.SourceDir --directory-ref INSTALLDIR --component-group ZipFiles --win64 -p ./) |
  python3 -c 'import itertools, re, sys
count = itertools.count(1)
sys.stdout.write(re.sub(r"<Directory Id=\"dir[0-9A-F]+\"",
                        lambda m: "<Directory Id=\"dirZip%d\"" % next(count), sys.stdin.read()))' \
  >"$work/files.wxs"
maintainers=$(sed -n 's/^Copyright: [0-9-]* //p' "$root/debian/copyright" | head -n 1)
# wixl takes its sources by paths relative to where it runs.
ln -s "$folder" "$work/files"
cp "$icon" "$work/velmark.ico"
cp "$root/dist/windows/velmark.wxs" "$work/velmark.wxs"
(cd "$work" && faketime -f "@$(date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')" \
  wixl -a x64 -o product.msi -D Version="$version" -D Win64=yes \
    -D ProductCode="$(uuid_of "velmark-english:product:$version")" \
    -D Maintainers="$maintainers" -D SourceDir=files -D IconFile=velmark.ico \
    velmark.wxs files.wxs)
mv "$work/product.msi" "$msi"

# cpftool from any new console: the install folder at the end of the user's
# PATH, and that part of it taken out again on uninstall ("=-": set on
# install, removed on uninstall; "[~];" keeps what PATH held). wixl has no
# element for it.
msibuild "$msi" -q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL,
  \`Name\` CHAR(255) NOT NULL, \`Value\` CHAR(255), \`Component_\` CHAR(72) NOT NULL
  PRIMARY KEY \`Environment\`)" \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
  VALUES ('UserPath', '=-PATH', '[~];[INSTALLDIR]', 'Association')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`)
  VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`)
  VALUES ('WriteEnvironmentStrings', 5200)"
# The package code names these contents: made from everything that goes
# into the package (wixl's own code is random, so not from the file).
contents=$( (cd "$folder" && find . -type f | sort | xargs -d '\n' sha256sum) |
  cat - <(sha256sum <"$icon") <(sha256sum <"$root/dist/windows/velmark.wxs") <(sha256sum <"$0") |
  sha256sum | cut -d' ' -f1)
package_code=$(uuid_of "velmark-english:package:$version:$contents")
msibuild "$msi" -s "Installation Database" "$maintainers" "x64;1033" "{$package_code}"
