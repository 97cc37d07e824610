#!/usr/bin/env bash
# The packing (scripts/package-windows.sh) of the programs already built,
# twice, into two folders of different names and depths: the zip, the MSI,
# SHA256SUMS and the winget manifest are the same bytes, so a download can
# be checked against a build of its commit. (That the programs themselves
# come out the same from two build folders is what
# scripts/check-reproducible.sh shows, with two whole builds.)
# Usage: same_package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root="$(cd "$(dirname "$0")/../../.." && pwd)"
. "$(dirname "$0")/../lib.sh"
enter_work_folder

first="$work/one"
second="$work/an other/packing place"
for folder in "$first" "$second"; do
  VELMARK_PACKAGE_DIR="$folder" "$root/scripts/package-windows.sh" "$build" >"$work/pack.log" 2>&1 ||
    fail "packing into $folder failed: $(tail -n 5 "$work/pack.log")"
done
compared=0
while IFS= read -r file; do
  [ -f "$second/$file" ] || fail "$file is missing from the second packing"
  cmp -s "$first/$file" "$second/$file" ||
    fail "$file differs between two packings: $(cmp -l "$first/$file" "$second/$file" | wc -l) bytes"
  compared=$((compared + 1))
done < <(cd "$first" && find . -type f ! -path './debug/*' | LC_ALL=C sort)
[ "$compared" -ge 6 ] || fail "only $compared files were packed"
echo "ok: $compared files the same in both packings"
