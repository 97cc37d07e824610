#!/usr/bin/env bash
# Makes the Debian package of velmark and cpftool from this checkout:
# build-deb/velmark_VERSION_ARCH.deb (the folder: $VELMARK_DEB_DIR), with
# the debugging symbols beside it in velmark-dbgsym_VERSION_ARCH.deb.
#
# debian/ describes the package and debhelper builds it from a copy of the
# files git knows here (committed or not; build folders and other ignored
# files stay out), so the checkout itself is left as it was. The package is
# then checked with lintian; an error fails the script.
#
# debian/ and debhelper rather than CPack's DEB generator: debhelper does by
# itself what Debian's policy and lintian ask of a package (Debian's
# hardening flags, stripped binaries with their symbols in a -dbgsym
# package, dependencies from dpkg-shlibdeps, compressed manual pages and
# changelog, the copyright file, lintian overrides, md5sums), where CPack
# leaves each of them to be written and kept up by hand.
#
# VELMARK_SCREENSHOT_URL: the web address where docs/editor.png is
# published, for the software centre (left out without one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${VELMARK_DEB_DIR:-$root/build-deb}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
"$root/scripts/install-deps.sh"

version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
cmake_version="$(sed -n 's/^project(velmark .*VERSION \([0-9.]*\)).*/\1/p' "$root/CMakeLists.txt")"
if [ "$version" != "$cmake_version" ]; then
  echo "package-deb.sh: debian/changelog is at $version, CMakeLists.txt at $cmake_version;" \
    "add an entry to debian/changelog (dch -v $cmake_version)" >&2
  exit 1
fi

# The sources, copied to a folder whose name stays the same from run to
# run, so that the compiler cache recognises them. dpkg-buildpackage puts
# the package beside it.
source_dir="$out/velmark-$version"
rm -rf "$source_dir"
mkdir -p "$source_dir"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard --deduplicate |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) |
    tar -xf - -C "$source_dir"
else
  (cd "$root" && tar --exclude='./build*' --exclude='./out' -cf - .) | tar -xf - -C "$source_dir"
fi

if command -v ccache >/dev/null; then
  # debhelper gives the build a HOME of its own; the cache stays the user's.
  CCACHE_DIR="$(ccache --get-config cache_dir)"
  export CCACHE_DIR CCACHE_BASEDIR="$source_dir" CCACHE_NOHASHDIR=true
fi
export VELMARK_SCREENSHOT_URL="${VELMARK_SCREENSHOT_URL:-}"

rm -f "$out"/velmark_*.deb "$out"/velmark-dbgsym_*.deb "$out"/velmark_*.buildinfo \
  "$out"/velmark_*.changes
echo "package-deb.sh: building velmark $version in $source_dir (the first time compiles everything)"
(cd "$source_dir" && dpkg-buildpackage --build=binary --no-sign -jauto) >"$out/build.log" 2>&1 ||
  {
    tail -n 40 "$out/build.log" >&2
    echo "package-deb.sh: the build failed; the whole log: $out/build.log" >&2
    exit 1
  }

deb="$(ls "$out"/velmark_"${version}"_*.deb)"
echo "package-deb.sh: checking $deb with lintian"
lintian --fail-on error --display-info "$deb" | tee "$out/lintian.log"
echo "package-deb.sh: $deb"
