#!/usr/bin/env bash
# `cpftool git-setup` in a new repository and for a user: it adds the
# attributes line and sets textconv (with the cache) and the merge driver;
# run twice, the second run changes neither the configuration nor the
# attributes file and says so; git then shows a changed row with its
# address. Outside a repository it refuses and changes nothing.
# Usage: git_setup_test.sh CPFTOOL
set -euo pipefail
CPFTOOL=$1
. "$(dirname "$0")/../e2e/lib.sh"

enter_work_folder
# The user's own configuration is never touched: "global" is a file here.
export GIT_CONFIG_GLOBAL="$work/user.gitconfig" GIT_CONFIG_NOSYSTEM=1 GIT_PAGER=cat
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
touch "$GIT_CONFIG_GLOBAL"

# Outside any repository: refused, nothing written.
mkdir outside
status=0
(cd outside && GIT_CEILING_DIRECTORIES="$work" "$CPFTOOL" git-setup) >out.txt 2>err.txt || status=$?
[ "$status" -eq 2 ] || fail "outside a repository: status $status, expected 2"
grep -q "not in a git repository" err.txt || fail "outside a repository: $(cat err.txt)"
[ ! -e outside/.gitattributes ] || fail "outside a repository, .gitattributes was written"

git init -q -b main repo
cd repo
git config user.name "A Modder"
git config user.email "modder@example.org"
printf '*.txt text\n' >.gitattributes  # a line of the user's own, kept

"$CPFTOOL" git-setup >first.txt || fail "git-setup failed: $(cat first.txt)"
grep -qx 'added \*.cpf diff=cpf merge=cpf to .*/repo/.gitattributes' first.txt ||
  fail "the first run does not say it added the attributes line: $(cat first.txt)"
[ "$(cat .gitattributes)" = $'*.txt text\n*.cpf diff=cpf merge=cpf' ] ||
  fail ".gitattributes holds: $(cat .gitattributes)"
quoted="'$(readlink -f "$CPFTOOL")'"
[ "$(git config --local diff.cpf.textconv)" = "$quoted show" ] || fail "textconv is not cpftool show"
[ "$(git config --local diff.cpf.cachetextconv)" = true ] || fail "the textconv cache is off"
[ "$(git config --local merge.cpf.driver)" = "$quoted merge %O %A %B -o %A --path %P" ] ||
  fail "the merge driver is not cpftool merge"
grep -q '^set diff.cpf.textconv to ' first.txt || fail "the first run does not say what it set"

# Again: nothing changes, and it says so.
cp .git/config config.before
cp .gitattributes attributes.before
"$CPFTOOL" git-setup >second.txt || fail "the second git-setup failed"
cmp -s .git/config config.before || fail "the second run changed .git/config"
cmp -s .gitattributes attributes.before || fail "the second run changed .gitattributes"
[ "$(grep -c 'already' second.txt)" -eq 5 ] || fail "the second run does not say all is set: $(cat second.txt)"
! grep -q '^set \|^added ' second.txt || fail "the second run claims to have set something"

# git diff shows the row that came into use by its address.
new_pattern_file boss.cpf
git add .gitattributes boss.cpf
git commit -qm base
poke boss.cpf $(($(row_offset 12 3) + 6)) '\x07'  # params[2] = 7
changed=$(git diff boss.cpf | grep '^[-+]p' || true)
[ "$changed" = '+p012 r03 params=0,0,7' ] || fail "git diff shows: $changed"

# For the user: the attributes go to git's own file under XDG_CONFIG_HOME,
# in a folder that git-setup makes when git has not made it yet.
cd "$work"
"$CPFTOOL" git-setup --global >global.txt || fail "git-setup --global failed: $(cat global.txt)"
[ "$(cat "$XDG_CONFIG_HOME/git/attributes")" = '*.cpf diff=cpf merge=cpf' ] ||
  fail "the user's attributes file holds: $(cat "$XDG_CONFIG_HOME/git/attributes")"
[ "$(git config --global diff.cpf.textconv)" = "$quoted show" ] || fail "no textconv for the user"
cp "$GIT_CONFIG_GLOBAL" user.before
"$CPFTOOL" git-setup --global >/dev/null
cmp -s "$GIT_CONFIG_GLOBAL" user.before || fail "the second --global run changed the configuration"
echo "git-setup: done"
