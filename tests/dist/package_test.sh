#!/usr/bin/env bash
# The Debian package, as a user gets it: made by scripts/package-deb.sh,
# installed with apt-get on this machine, used, and purged again. Installed,
# it holds the programs, pages, completion and desktop files, and they work
# from where the package put them: both programs answer --version, man
# finds the pages, bash loads the completion, and the package's triggers
# have told the desktop's databases that velmark opens pattern files, so
# that xdg-mime names it. Purged, it leaves no file behind and the
# databases forget it. lintian finds no error, and no warning but the ones
# listed below with their reason.
#
# It installs into the system, so it needs root (or sudo without a
# password), and it refuses to run where a velmark package is installed
# already. Whatever happens, the package it installed is purged at the end.
# Usage: package_test.sh SOURCE_DIR VERSION
set -euo pipefail
source=$1
version=$2

# lintian's warnings that stay, each with its reason in a comment above
# it; none at present (debian/velmark.lintian-overrides answers remarks that
# are no fault with the reason).
accepted_warnings=""

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || fail "installing a package needs root, or sudo without a password"
  as_root=(sudo -n)
fi
installed() {
  dpkg-query -W -f='${Status}' velmark 2>/dev/null | grep -q 'ok installed\|config-files\|half'
}
installed && fail "a velmark package is installed on this machine already; the test would replace it"

export DEBIAN_FRONTEND=noninteractive
apt=("${as_root[@]}" apt-get -y -q -o DPkg::Lock::Timeout=600)
work=$(mktemp -d)
installed_here=0
cleanup() {
  if [ "$installed_here" = 1 ] && installed; then
    "${apt[@]}" purge velmark >"$work/purge-at-exit.log" 2>&1 ||
      { cat "$work/purge-at-exit.log" >&2; echo "could not purge velmark" >&2; }
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The names of ours anywhere the package could leave one.
ours() {
  find /usr /etc /var/lib/dpkg/info -xdev \( -name '*velmark*' -o -name '*cpftool*' \) \
    2>/dev/null | LC_ALL=C sort
}
ours >"$work/before"

# Made as the README says, where it says (build-deb/ in the clone), so
# that the compiler cache knows the sources from any earlier run.
deb_dir=$source/build-deb
env -u VELMARK_DEB_DIR "$source/scripts/package-deb.sh" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; fail "package-deb.sh failed"; }
deb=$(ls "$deb_dir"/velmark_"$version"_*.deb)
[ "$(wc -l <<<"$deb")" -eq 1 ] || fail "not one package: $deb"

# lintian: no error (package-deb.sh stops on one), no warning but those
# accepted above.
warnings=$(sed -n 's/^W: velmark[^:]*: \([^ ]*\).*/\1/p' "$deb_dir/lintian.log" | sort -u)
for tag in $warnings; do
  grep -qw -- "$tag" <<<"$accepted_warnings" ||
    fail "lintian warns: $(grep ": $tag" "$deb_dir/lintian.log")"
done
! grep -q '^E: ' "$deb_dir/lintian.log" || fail "lintian errors: $(grep '^E: ' "$deb_dir/lintian.log")"

# The run-time dependencies come from the binaries.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ :].*//')
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done

installed_here=1
"${apt[@]}" install "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install $deb failed"; }
installed || fail "apt-get install left velmark not installed"

files=$(dpkg -L velmark)
for file in /usr/bin/velmark /usr/bin/cpftool \
  /usr/share/applications/velmark.desktop /usr/share/mime/packages/velmark.xml \
  /usr/share/icons/hicolor/scalable/apps/velmark.svg \
  /usr/share/icons/hicolor/scalable/mimetypes/application-x-velmark-cpf.svg \
  /usr/share/metainfo/example.velmark.velmark.metainfo.xml \
  /usr/share/man/man1/velmark.1.gz /usr/share/man/man1/cpftool.1.gz \
  /usr/share/bash-completion/completions/cpftool /usr/share/zsh/vendor-completions/_cpftool \
  /usr/share/doc/velmark/copyright /usr/share/doc/velmark/changelog.gz \
  /usr/share/velmark/formats/velmark_pattern_file.ksy \
  /usr/share/velmark/formats/velmark_pattern_file.hexpat; do
  grep -qx "$file" <<<"$files" || fail "dpkg -L velmark does not list $file"
  [ -f "$file" ] || fail "$file is not on the disk"
done
grep -q '^/usr/share/doc/velmark/json-format\.md' <<<"$files" || fail "the JSON format is not documented"

# The installed programs, without a display.
headless() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"
}
for program in velmark cpftool; do
  said=$(headless "/usr/bin/$program" --version)
  [ "$said" = "$program $version" ] || fail "the installed $program --version said: $said"
done

# man finds and shows both pages.
for page in velmark cpftool; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $(man -w "$page")"
  MANWIDTH=80 man "$page" 2>"$work/man.err" | grep -q '^NAME' || fail "man $page shows no page"
  [ ! -s "$work/man.err" ] || fail "man $page: $(cat "$work/man.err")"
done

# bash-completion loads cpftool's completion from where the package put it.
loaded=$(bash -c 'source /usr/share/bash-completion/bash_completion
  __load_completion cpftool && complete -p cpftool')
grep -q -- '-F _cpftool cpftool$' <<<"$loaded" || fail "bash loads no completion for cpftool: $loaded"

# The triggers ran: the type database knows *.cpf, the desktop database
# that velmark.desktop opens the type; the software centre's file is valid.
grep -qx 'application/x-velmark-cpf:\*\.cpf' /usr/share/mime/globs ||
  fail "the type database has no *.cpf after the install"
grep -qx 'application/x-velmark-cpf=velmark.desktop;' /usr/share/applications/mimeinfo.cache ||
  fail "the desktop database does not know velmark after the install"
appstreamcli validate --pedantic --no-net /usr/share/metainfo/example.velmark.velmark.metainfo.xml \
  >"$work/appstream.log" 2>&1 || fail "the installed metainfo: $(cat "$work/appstream.log")"

# A desktop session with no choices of its own asks for the program that
# opens pattern files, as a file manager does.
session() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS=/usr/share "$@"
}
mkdir -p "$work/home/.config" "$work/home/.local/share"
head -c 193388 /dev/zero >"$work/boss.cpf"
type=$(session gio info -a standard::content-type "$work/boss.cpf" |
  sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-velmark-cpf ] || fail "boss.cpf is taken for $type"
default=$(session xdg-mime query default application/x-velmark-cpf)
[ "$default" = velmark.desktop ] || fail "xdg-mime query default names '$default', not velmark.desktop"

# Purged: nothing of it is left, and the databases forget it.
installed_here=0
"${apt[@]}" purge velmark >"$work/purge.log" 2>&1 ||
  { installed_here=1; cat "$work/purge.log" >&2; fail "apt-get purge velmark failed"; }
! installed || fail "velmark is still installed after the purge"
[ -z "$(dpkg -L velmark 2>/dev/null)" ] || fail "dpkg -L velmark still lists: $(dpkg -L velmark)"
ours >"$work/after"
diff -u "$work/before" "$work/after" >&2 || fail "the purge left files behind (+ above)"
! grep -q velmark /usr/share/mime/globs || fail "the type database still knows *.cpf"
! grep -q velmark /usr/share/applications/mimeinfo.cache || fail "the desktop database still knows velmark"
default=$(session xdg-mime query default application/x-velmark-cpf)
[ -z "$default" ] || fail "xdg-mime still names $default"
echo "1 passed, 0 failed"
