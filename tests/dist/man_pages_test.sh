#!/usr/bin/env bash
# The manual pages the build wrote, against what the programs themselves
# say: every option that velmark --help, cpftool help and cpftool COMMAND
# --help list has an entry of its own in the page, in the section of its
# command; every exit status they name and every variable they read is
# there too; every command has its section. The help texts are read from
# the programs, so that a new option without a word in the page fails here.
# Usage: man_pages_test.sh MAN_DIR VELMARK CPFTOOL
set -euo pipefail
man_dir=$1
velmark=$2
cpftool=$3
failures=0
checks=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

headless() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"
}

# The lines of section NAME (.SH) of a roff page, or of the subsection
# (.SS) whose title starts with NAME.
section() {
  awk -v name="$2" '
    /^\.SH / { inside = ($0 == ".SH " name); next }
    inside { print }' "$1"
}
subsection() {
  awk -v name="$2" '
    /^\.S[HS] / { inside = (index($0, ".SS " name " ") == 1 || $0 == ".SS " name); next }
    inside { print }' "$1"
}

# The options a help text lists: the names in its left column, as
# "-h, --help" or "-o,--output TEXT REQUIRED" give them.
options_of() {
  grep -E '^ +-' | sed -E 's/^ +//; s/ {2,}.*//' | tr ', ' '\n\n' |
    grep -E '^(--|--?[A-Za-z][A-Za-z0-9-]*)$' | sort -u
}
# The exit statuses named in a help text's "Exit status:" sentence.
statuses_of() {
  tr '\n' ' ' | sed -n 's/.*Exit status: \([^.]*\)\..*/\1/p' | grep -oE '\b[0-9]\b' | sort -u
}
# The environment variables a help text names.
variables_of() {
  grep -oE '\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b' | sort -u || true
}

# An entry of its own: a term line (before the indented description) that
# sets the name in bold.
has_entry() {
  local text=$1 name=$2
  grep -B1 -x '\.RS 4' <<<"$text" | grep -qF "\\fB$name\\fR"
}

check_page() {
  local page=$1 help=$2 where=$3 text=$4 status_text=$5
  local option status variable
  [ -n "$text" ] || { fail "$page has no section $where"; return; }
  for option in $(options_of <<<"$help"); do
    checks=$((checks + 1))
    has_entry "$text" "$option" || fail "$page, $where: no entry for $option"
  done
  for status in $(statuses_of <<<"$help"); do
    checks=$((checks + 1))
    grep -qF "\\fB$status\\fR" <<<"$status_text" ||
      fail "$page, $where: exit status $status is not described"
  done
  for variable in $(variables_of <<<"$help"); do
    checks=$((checks + 1))
    has_entry "$(section "$page" ENVIRONMENT)" "$variable" ||
      fail "$page: the variable $variable has no entry under ENVIRONMENT"
  done
}

velmark_page=$man_dir/velmark.1
cpftool_page=$man_dir/cpftool.1
for page in "$velmark_page" "$cpftool_page"; do
  [ -s "$page" ] || { echo "FAIL: the build wrote no $page" >&2; exit 1; }
done

help=$(headless "$velmark" --help)
[ -n "$(options_of <<<"$help")" ] || fail "no option found in velmark --help: $help"
check_page "$velmark_page" "$help" OPTIONS "$(section "$velmark_page" OPTIONS)" \
  "$(section "$velmark_page" "EXIT STATUS")"

help=$("$cpftool" help)
[ "$help" = "$("$cpftool" --help)" ] || fail "cpftool help and cpftool --help differ"
check_page "$cpftool_page" "$help" OPTIONS "$(section "$cpftool_page" OPTIONS)" \
  "$(section "$cpftool_page" "EXIT STATUS")"
commands=$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | sed -nE 's/^ +([a-z]+) .*/\1/p')
[ "$(wc -w <<<"$commands")" -ge 5 ] || fail "too few commands found in cpftool help: $commands"
for command in $commands; do
  text=$(subsection "$cpftool_page" "$command")
  command_help=$("$cpftool" "$command" --help)
  # A command without exit statuses of its own shows the program's.
  statuses=$text
  if [ "$(statuses_of <<<"$command_help")" = "$(statuses_of <<<"$help")" ] &&
    grep -qF "$(grep 'Exit status:' <<<"$help")" <<<"$command_help"; then
    statuses=$(section "$cpftool_page" "EXIT STATUS")
  fi
  check_page "$cpftool_page" "$command_help" "command $command" "$text" "$statuses"
  checks=$((checks + 1))
  grep -qF "\\fBcpftool $command\\fR" <(section "$cpftool_page" SYNOPSIS) ||
    fail "$cpftool_page: cpftool $command is not in the synopsis"
done

# The pages are well-formed for man: groff has nothing to say about them.
for page in "$velmark_page" "$cpftool_page"; do
  checks=$((checks + 1))
  warnings=$(LC_ALL=C.UTF-8 groff -ww -z -man -Tutf8 "$page" 2>&1) || true
  [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
done

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
