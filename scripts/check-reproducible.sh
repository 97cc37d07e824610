#!/usr/bin/env bash
# Builds the Windows release twice from one commit, in two folders of
# different names and depths, with no compiler cache, and compares what
# each put into dist/ byte for byte: velmark.exe, cpftool.exe, the zip, the
# MSI, SHA256SUMS and the winget manifest. Prints each file that differs
# with its first differing bytes and exits 1; 0 when both are the same.
# A release is checked this way before it is published: a download then
# matches its SHA256SUMS and a build anyone makes of that commit.
#
# Usage: check-reproducible.sh [COMMIT]   (default HEAD; only committed work
#        is built). Takes two cold Windows builds (tests left out).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/velmark-reproducible.XXXXXX")
# Kept when the builds differ, for a look at what differs.
trap 'if [ "${status:-2}" -eq 0 ]; then rm -rf "$work"; else echo "builds kept in $work"; fi' EXIT
"$root/scripts/install-deps.sh"

# Two folders that share no part of their path below $work.
folders=("$work/a" "$work/second build/of the same commit")
for folder in "${folders[@]}"; do
  echo "== build of ${commit:0:12} in $folder"
  mkdir -p "$(dirname "$folder")"
  git clone -q --no-checkout "$root" "$folder"
  git -C "$folder" checkout -q --detach "$commit"
  # No cache: an object cached from another folder would hide a path that
  # the compiler writes into it.
  CCACHE_DISABLE=1 VELMARK_BUILD_TARGETS="velmark cpftool format_descriptions" \
    "$folder/scripts/build-windows.sh" -DVELMARK_BUILD_TESTS=OFF >"$folder.log" 2>&1 ||
    { tail -n 30 "$folder.log" >&2; echo "check-reproducible.sh: the build in $folder failed" >&2; exit 2; }
done

first="${folders[0]}/build-windows/dist"
second="${folders[1]}/build-windows/dist"
status=0
count=0
export LC_ALL=C
while IFS= read -r -d '' file; do
  relative=${file#"$first"/}
  case $relative in debug/*) continue ;; esac  # kept for us, not shipped
  count=$((count + 1))
  if [ ! -f "$second/$relative" ]; then
    echo "only in the first build: $relative"
    status=1
  elif ! cmp -s "$file" "$second/$relative"; then
    echo "differs: $relative ($(cmp -l "$file" "$second/$relative" | wc -l) bytes), first at:"
    cmp -l "$file" "$second/$relative" | head -n 5 || true
    status=1
  fi
done < <(find "$first" -type f -print0 | sort -z)
extra=$(cd "$second" && find . -type f ! -path './debug/*' | sed 's|^\./||' | sort |
  while IFS= read -r relative; do [ -f "$first/$relative" ] || echo "$relative"; done)
if [ -n "$extra" ]; then
  printf 'only in the second build: %s\n' $extra
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "both builds of ${commit:0:12} gave the same bytes ($count files):"
  (cd "$first" && sha256sum -- *.zip *.msi)
fi
exit "$status"
