#!/usr/bin/env bash
# cpftool's bash completion, driven as bash drives it: the words of a
# command line in COMP_WORDS, the one being completed in COMP_CWORD, the
# completion function called, its answers read from COMPREPLY. Each case
# gives the command line (the last word is the one completed) and the
# answers expected, sorted; files come from a folder of the test's own.
# The options offered are also held to the ones the program's own --help
# lists, command by command, so that a new option is completed too.
# Usage: completion_test.sh COMPLETION_FILE CPFTOOL
set -uo pipefail
completion=$(realpath "$1")
cpftool=$(realpath "$2")
bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "FAIL: $bash_completion is missing (bash-completion)" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch boss.cpf LOUD.CPF moves.json notes.txt cpf.txt
mkdir saves

# shellcheck disable=SC1090
source "$bash_completion"
# shellcheck disable=SC1090
source "$completion"
complete -p cpftool >/dev/null || { echo "FAIL: $completion registers no completion for cpftool" >&2; exit 1; }

passed=0
failed=0
# check "EXPECTED ANSWERS" WORD... (LINE: the command line as typed, where
# it is not the words joined by blanks)
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE=${LINE:-$*}
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  "$(complete -p cpftool | sed -n 's/.*-F \([^ ]*\) .*/\1/p')" "$program" "$cur" "$prev"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: '$*' completes to '$got', expected '$expected'" >&2
  fi
}

# The commands and the program's own options.
check "build check diff dump find git-setup help merge set show" cpftool ""
check "diff dump" cpftool d
check "--help --version" cpftool --
# Each command's options.
check "--force --help --output --pattern" cpftool dump boss.cpf --
check "--force --help --into --output --pattern" cpftool build moves.json --
check "--force --help --json" cpftool diff --
check "--force --help --json" cpftool check --
check "--force --help --output --path" cpftool merge --
check "--help" cpftool help --
check "--dry-run --help --output --where" cpftool set --
check "--force --help --output" cpftool show --
check "--global --help" cpftool git-setup --
check "--help --json" cpftool find --
# Pattern files where a pattern file goes (any case of .cpf; folders to go
# into), JSON where JSON goes.
check "LOUD.CPF boss.cpf saves" cpftool dump ""
check "boss.cpf" cpftool dump b
check "moves.json saves" cpftool dump boss.cpf -o ""
check "moves.json saves" cpftool dump boss.cpf --output ""
check "moves.json saves" cpftool build ""
check "LOUD.CPF boss.cpf saves" cpftool build moves.json -o ""
check "LOUD.CPF boss.cpf saves" cpftool build moves.json --into ""
check "LOUD.CPF boss.cpf saves" cpftool check ""
check "LOUD.CPF boss.cpf saves" cpftool check boss.cpf ""
check "LOUD.CPF boss.cpf saves" cpftool show ""
check "" cpftool git-setup ""
check "LOUD.CPF boss.cpf saves" cpftool diff boss.cpf ""
check "LOUD.CPF boss.cpf saves" cpftool merge boss.cpf LOUD.CPF ""
check "LOUD.CPF boss.cpf saves" cpftool merge -o ""
# set: any number of files after the assignments, none for a condition.
check "LOUD.CPF boss.cpf saves" cpftool set guard_percent=5 ""
check "LOUD.CPF boss.cpf saves" cpftool set guard_percent=5 boss.cpf ""
check "" cpftool set --where ""
check "" cpftool set guard_percent=
check "LOUD.CPF boss.cpf saves" cpftool find 'range_max<5' ""
check "" cpftool find 'range_max<'
# Pattern numbers after --pattern, and nothing past the last argument.
check "7 70 71 72 73 74 75 76 77 78 79" cpftool build moves.json --pattern 7
check "" cpftool diff boss.cpf LOUD.CPF ""
check "" cpftool build --pattern 3 --into boss.cpf moves.json ""
check "" cpftool merge boss.cpf LOUD.CPF boss.cpf ""
check "" cpftool help ""
# An option's value is not taken for a positional argument.
check "LOUD.CPF boss.cpf saves" cpftool diff --help boss.cpf ""
check "" cpftool dump -o moves.json boss.cpf ""
# --option=value, as bash splits it.
LINE="cpftool dump boss.cpf --output=" check "moves.json saves" cpftool dump boss.cpf --output = ""
LINE="cpftool build moves.json --pattern=4" check "4 40 41 42 43 44 45 46 47 48 49" \
  cpftool build moves.json --pattern = 4

# What the program says it takes: the commands, and each one's options.
options_of() {
  grep -E '^ +-' | sed -E 's/^ +//; s/ {2,}.*//' | tr ', ' '\n\n' |
    grep -E '^--?[A-Za-z][A-Za-z0-9-]*$' | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//'
}
help=$("$cpftool" help)
commands=$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | sed -nE 's/^ +([a-z][a-z-]*) .*/\1/p' |
  LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
check "$commands" cpftool ""
check "$(options_of <<<"$help")" cpftool -
for command in $commands; do
  check "$(options_of < <("$cpftool" "$command" --help))" cpftool "$command" -
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
