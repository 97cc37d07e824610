#!/usr/bin/env bash
# The editor's AppStream metainfo: valid for appstreamcli at its strictest
# (no network: nothing is fetched), as the build wrote it and as it is
# written with a screenshot address; a screenshot that is no web address is
# refused at configure time. What a software centre needs is in it: the
# desktop entry it launches, the file type that entry opens, a content
# rating, and the release of this version on the date debian/changelog gives.
# Usage: metainfo_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

metainfo=$(ls "$build"/entry/dist/*.metainfo.xml)
[ "$(wc -l <<<"$metainfo")" -eq 1 ] || fail "not one metainfo file: $metainfo"

validate() {
  local said
  said=$(appstreamcli validate --pedantic --no-net "$1" 2>&1) ||
    fail "appstreamcli validate --pedantic rejects $1: $said"
  ! grep -qE '^[EW]: ' <<<"$said" || fail "appstreamcli has errors or warnings for $1: $said"
}
validate "$metainfo"

value() {
  xmllint --xpath "$1" "$metainfo"
}
id=$(value 'string(/component/id)')
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "the file is not named after its id $id"
[ "$(value 'string(/component/@type)')" = desktop-application ] || fail "not a desktop application"
[ -n "$(value 'string(/component/summary)')" ] || fail "no summary"
[ "$(value 'count(/component/description/p)')" -ge 1 ] || fail "no description"
[ "$(value 'count(/component/content_rating[@type="oars-1.1"])')" = 1 ] || fail "no content rating"

desktop=$(value 'string(/component/launchable[@type="desktop-id"])')
[ -f "$source/dist/$desktop" ] || fail "the launchable $desktop is not our desktop entry"
types=$(sed -n 's/^MimeType=//p' "$source/dist/$desktop" | tr ';' '\n' | sed '/^$/d')
[ "$(value 'string(/component/provides/mediatype)')" = "$types" ] ||
  fail "the metainfo's file type is not the one $desktop opens ($types)"
for binary in velmark cpftool; do
  [ "$(value "count(/component/provides/binary[.='$binary'])")" = 1 ] || fail "$binary not provided"
done

# The release: this version, on the date of its debian/changelog entry.
[ "$(value 'string(/component/releases/release[1]/@version)')" = "$version" ] ||
  fail "the latest release is not $version"
changelog_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "debian/changelog is at $changelog_version, not $version"
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$source/debian/changelog" -S Date)" +%F)
[ "$(value 'string(/component/releases/release[1]/@date)')" = "$changelog_date" ] ||
  fail "the release date is not $changelog_date, the date in debian/changelog"

# With a screenshot: valid, with the address as given (escaped for XML).
with_screenshot=$work/$id.metainfo.xml
url='https://pictures.example/velmark/editor.png?size=full&v=1'
cmake -DMETAINFO_TEMPLATE="$source/dist/velmark.metainfo.xml.in" \
  -DMETAINFO_OUTPUT="$with_screenshot" -DMETAINFO_VERSION="$version" \
  -DMETAINFO_SCREENSHOT_URL="$url" -P "$source/dist/metainfo.cmake"
validate "$with_screenshot"
[ "$(xmllint --xpath 'string(/component/screenshots/screenshot[@type="default"]/image)' \
  "$with_screenshot")" = "$url" ] || fail "the screenshot is not at $url"

# A picture a software centre cannot fetch is refused.
for bad in "file://$source/docs/editor.png" docs/editor.png; do
  if cmake -DMETAINFO_TEMPLATE="$source/dist/velmark.metainfo.xml.in" \
    -DMETAINFO_OUTPUT="$work/bad.xml" -DMETAINFO_VERSION="$version" \
    -DMETAINFO_SCREENSHOT_URL="$bad" -P "$source/dist/metainfo.cmake" >/dev/null 2>&1; then
    fail "the screenshot address $bad was taken"
  fi
done
echo "1 passed, 0 failed"
