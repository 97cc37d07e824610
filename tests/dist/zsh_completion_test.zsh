#!/usr/bin/env zsh
# cpftool's zsh completion, driven in an interactive zsh on a pseudo
# terminal: each command line is typed and completed, and every match the
# completion system is given (through compadd) is written to a file and
# compared, sorted, with the matches expected. Files come from a folder of
# the test's own.
# Usage: zsh_completion_test.zsh COMPLETION_FOLDER
emulate -L zsh
setopt err_return no_unset pipe_fail
zmodload zsh/zpty

folder=${1:A}
[[ -r $folder/_cpftool ]] || { print -u2 "FAIL: no _cpftool in $folder"; exit 1 }
work=$(mktemp -d)
trap 'zpty -d shell 2>/dev/null; rm -rf $work' EXIT
cd $work
touch boss.cpf LOUD.CPF moves.json notes.txt
mkdir saves
out=$work/matches

# An interactive zsh without any start-up file of the user's, whose Ctrl-X
# completes the line and records what was offered.
zpty shell zsh -f -i
# The dump file is the test's own: compinit writes it beside its name and
# renames it into place, which must never be a shared path such as /dev/null.
zpty -w shell "PS1=''; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -d ${(q)work}/zcompdump"
zpty -w shell 'compadd() {
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits; builtin compadd -A hits "$@"
  (( $#hits )) && print -rl -- $hits >>'${(q)out}'
  builtin compadd "$@"
}'
zpty -w shell 'finish() { print -r -- "<<done>>" >>'${(q)out}' }'
zpty -w shell 'record() { comppostfuncs=(finish); zle complete-word }; zle -N record; bindkey "^X" record'

passed=0 failed=0
# check "EXPECTED MATCHES" "COMMAND LINE"
check() {
  local expected=$1 line=$2 i
  : >$out
  zpty -w -n shell "$line"$'\C-x'
  for i in {1..600}; do
    [[ -s $out && $(tail -n 1 $out) == '<<done>>' ]] && break
    sleep 0.05
  done
  zpty -w -n shell $'\C-u'
  if [[ $(tail -n 1 $out) != '<<done>>' ]]; then
    print -u2 "FAIL: '$line': the completion did not finish"
    (( failed++ )) || true
    return 0
  fi
  local got=${(j: :)${(o)${(u)${(f)"$(sed '$d' $out)"}}}}
  if [[ $got == $expected ]]; then
    (( passed++ )) || true
  else
    print -u2 "FAIL: '$line' completes to '$got', expected '$expected'"
    (( failed++ )) || true
  fi
}

check "build check diff dump find git-setup help merge set show" "cpftool "
check "--help --version" "cpftool --"
check "--force --help --output --pattern" "cpftool dump boss.cpf --"
check "--force --help --into --output --pattern" "cpftool build moves.json --"
check "--force --help --output --path" "cpftool merge --"
check "LOUD.CPF boss.cpf saves" "cpftool dump "
check "moves.json saves" "cpftool dump boss.cpf -o "
check "moves.json saves" "cpftool build "
check "LOUD.CPF boss.cpf saves" "cpftool build moves.json --into "
check "LOUD.CPF boss.cpf saves" "cpftool merge boss.cpf LOUD.CPF "
check "--dry-run --help --output --where" "cpftool set --"
check "--force --help --output" "cpftool show --"
check "--global --help" "cpftool git-setup --"
check "LOUD.CPF boss.cpf saves" "cpftool show "
check "LOUD.CPF boss.cpf saves" "cpftool set guard_percent=5 boss.cpf "
check "--help --json" "cpftool find --"
check "7 70 71 72 73 74 75 76 77 78 79" "cpftool build moves.json --pattern 7"
# Past the last argument only the options are left.
check "--force --help --json -h" "cpftool diff boss.cpf LOUD.CPF "
check "--help -h" "cpftool help "

print "$passed passed, $failed failed"
(( failed == 0 ))
