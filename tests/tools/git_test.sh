#!/usr/bin/env bash
# Pattern files under git, set up as the README says (`cpftool git-setup`):
# `git diff` and `git log -p` show each changed row or name as a line of
# `cpftool show` that carries its address, and a
# merge of two branches that edited the same file goes field by field
# through `cpftool merge`: without conflicts the merged file holds both
# sides' changes and git commits it; with conflicts git stops, the file
# holds ours in each conflicting field and cpftool names each of them.
# Usage: git_test.sh CPFTOOL
set -euo pipefail
CPFTOOL=$1
. "$(dirname "$0")/../e2e/lib.sh"

enter_work_folder
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 GIT_PAGER=cat
git init -q -b main repo
cd repo
git config user.name "A Modder"
git config user.email "modder@example.org"
# The set-up the README gives.
"$CPFTOOL" git-setup >/dev/null || fail "git-setup failed"

new_pattern_file boss.cpf
poke boss.cpf "$(name_offset 3)" 'Rush'
poke boss.cpf "$(row_offset 12 3)" '\x05'  # type 5
git add .gitattributes boss.cpf
git commit -qm "base"
cp boss.cpf "$work/base.cpf"

# expect_lines WHAT ACTUAL EXPECTED: the lines must be exactly those.
expect_lines() {
  [ "$2" = "$3" ] || fail "$1: expected
$3
got
$2"
}

# diff: a change of params[2] of pattern 12 row 3 and a new name.
poke boss.cpf $(($(row_offset 12 3) + 6)) '\x07'  # params[2] = 7
poke boss.cpf "$(name_offset 40)" 'Dash'
# Each changed line names its pattern and row; a name given where there was
# none is a line added.
changed=$(git diff boss.cpf | grep '^[-+]p' || true)
expect_lines "git diff" "$changed" '-p012 r03 type="Jump Fwd"
+p012 r03 type="Jump Fwd" params=0,0,7
+p040 name "Dash"'
git commit -qam "pattern 12 hits harder; pattern 40 named"
logged=$(git log -p -1 boss.cpf | grep '^[-+]p' || true)
expect_lines "git log -p" "$logged" "$changed"
git reset -q --hard HEAD~1

# Two branches from the base: ours changes a value, a flag bit and a name;
# theirs changes another value of the same row, another flag bit and
# another name.
git checkout -q -b theirs
poke boss.cpf $(($(row_offset 12 3) + 8)) '\x09'   # params[3] = 9
poke boss.cpf $(($(row_offset 12 3) + 24)) '\x10'  # FLAG_HOLD_BUTTON
poke boss.cpf "$(name_offset 3)" 'Rush!'
git commit -qam "theirs"
git checkout -q main
git checkout -q -b ours
poke boss.cpf $(($(row_offset 12 3) + 6)) '\x07'   # params[2] = 7
poke boss.cpf $(($(row_offset 12 3) + 24)) '\x01'  # FLAG_END
poke boss.cpf "$(name_offset 41)" 'Jab'
git commit -qam "ours"

git merge -q --no-edit theirs >"$work/merge.out" 2>&1 || fail "a merge without conflicts failed: $(cat "$work/merge.out")"
[ -z "$(git status --porcelain)" ] || fail "the merge left changes: $(git status --porcelain)"
expect_lines "the merged fields" "$("$CPFTOOL" diff "$work/base.cpf" boss.cpf || true)" \
  'pattern 3 name: "Rush" -> "Rush!"
pattern 12 row 3 params[2]: 0 -> 7
pattern 12 row 3 params[3]: 0 -> 9
pattern 12 row 3 flags: +End +Hold Button
pattern 41 name: "" -> "Jab"'

# A conflict: both sides change params[2] of that row, differently; theirs
# also changes a field nobody else touched.
git checkout -q -b rival main
poke boss.cpf $(($(row_offset 12 3) + 6)) '\x08'   # params[2] = 8
poke boss.cpf "$(row_offset 50 0)" '\x02'          # type 2
git commit -qam "rival"
git checkout -q ours
cp boss.cpf "$work/ours.cpf"
status=0
git merge -q --no-edit rival >"$work/merge.out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a merge with a conflict succeeded"
grep -qx 'pattern 12 row 3 params\[2\]: base 0, ours 7, theirs 8' "$work/merge.out" ||
  fail "the conflict is not named: $(cat "$work/merge.out")"
# The summary names the file as the user knows it, not git's temporary.
grep -q 'boss.cpf holds ours for each of them' "$work/merge.out" ||
  fail "the summary does not name boss.cpf: $(cat "$work/merge.out")"
[ "$(git status --porcelain boss.cpf)" = "UU boss.cpf" ] || fail "boss.cpf is not left unmerged"
expect_lines "the file left for the user" "$("$CPFTOOL" diff "$work/ours.cpf" boss.cpf || true)" \
  'pattern 50 row 0 type: 0 "Do Nothing" -> 2 "Bkwd"'
git merge --abort
echo "1 passed, 0 failed"
