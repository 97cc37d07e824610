#!/usr/bin/env bash
# The same steps of a user, on the same pattern file, save the same bytes
# from velmark.exe under Wine as from the Linux build's editor. Each row of
# the table at the end is done twice: to velmark.exe with the mouse and the
# keyboard, and to the Linux build's real editor dialog (offscreen, through
# its test harness: ReplayPeer in tests/editor/replay_test.cpp). The files
# are codes outside their lists, names of odd bytes and reserved bytes set,
# where the two builds' controls are most likely to read differently.
# Usage: same_bytes_test.sh VELMARK_EXE LINUX_EDITOR_TESTS, in an X server
# with a window manager and Wine's services for $WINEPREFIX running in it,
# as scripts/test-windows.sh runs the Windows build's tests.
set -euo pipefail
VELMARK=$1
LINUX_EDITOR=$2
source_root="$(cd "$(dirname "$0")/../../.." && pwd)"
[ -x "$LINUX_EDITOR" ] || { echo "FAIL: the Linux build's $LINUX_EDITOR is not built" >&2; exit 1; }
. "$(dirname "$0")/wine_lib.sh"

enter_work_folder editor
here=$(pwd)

#-----------------------------------------------------------------------------
# Controls by the names of resources/control_ids.h, placed by the template
# table itself
#-----------------------------------------------------------------------------

control_id() {
  local id
  id=$(sed -n "s/^inline constexpr int k$1 = \\([0-9]*\\);.*/\\1/p" \
    "$source_root/resources/control_ids.h")
  [ -n "$id" ] || fail "no control k$1 in resources/control_ids.h"
  echo "$id"
}

# control_point ID: the point a user clicks, in dialog units: the middle of
# the control, or of a drop-down list's closed box (its template height is
# that of the list dropped down).
control_point() {
  local point
  point=$(sed -n '/kEditorItems\[\]/,/^};/p' "$source_root/resources/dialog_templates.cpp" |
    awk -F', *' -v id="$1" '$2 == id {
      height = ($3 ~ /combobox/) ? 12 : $9
      print int($6 + $8 / 2), int($7 + height / 2)
      exit
    }')
  [ -n "$point" ] || fail "control $1 is not in the editor's template"
  echo "$point"
}

click_control() {
  # shellcheck disable=SC2046
  click_du $(control_point "$1")
}

#-----------------------------------------------------------------------------
# The steps, done to velmark.exe
#-----------------------------------------------------------------------------

# walk_list X COUNT: as a user walks a list from its first row: click it,
# Home, then Down COUNT times, each row on the way selected in turn. The
# lists stay at their top (see check_step), so the first row is where the
# click lands.
walk_list() {
  click_du "$1" 35
  keys Home
  local i
  for ((i = 0; i < $2; i++)); do keys Down; done
}

wine_step() {
  local verb=$1 id=$2 argument=$3 dialog i
  case "$verb" in
    pattern) walk_list 20 "$argument" ;;
    row) walk_list 120 "$argument" ;;
    type)
      click_control "$id"
      replace_line "$argument"
      ;;
    choose)
      # The click drops the list down; the keys move in it and Enter takes
      # the entry.
      click_control "$id"
      keys Home
      for ((i = 0; i < argument; i++)); do keys Down; done
      keys Return
      ;;
    click) click_control "$id" ;;
    name)
      click_control "$(control_id PatternName)"
      dialog=$(wait_window "$editor" "")
      wait_keyboard "$dialog"
      replace_line "$argument"
      keys Return
      wait_window_gone "$dialog"
      wait_keyboard "$editor_wid"
      ;;
  esac
}

#-----------------------------------------------------------------------------
# Steps: "verb [Control] [argument]" as written in the table, checked and
# turned into what the Linux editor's replay takes ("verb [id] [argument]")
#-----------------------------------------------------------------------------

# Rows walked to stay on the lists' first screen (the pattern list shows
# about 35 rows, the command list 22), so the click on the first row lands
# on row 0 in both builds.
MAX_PATTERN_WALK=25
MAX_ROW_WALK=15

# parse_step STEP: sets VERB, ID (or empty) and ARGUMENT.
parse_step() {
  local words
  read -r -a words <<<"$1"
  VERB=${words[0]}
  ID=""
  ARGUMENT=""
  case "$VERB" in
    pattern | row)
      ARGUMENT=${words[1]}
      local limit=$MAX_ROW_WALK
      [ "$VERB" = row ] || limit=$MAX_PATTERN_WALK
      [ "$ARGUMENT" -le "$limit" ] || fail "step \"$1\": walk at most $limit rows"
      ;;
    type | choose)
      ID=$(control_id "${words[1]}")
      ARGUMENT=${words[2]}
      ;;
    click) ID=$(control_id "${words[1]}") ;;
    name) ARGUMENT=${1#name } ;;
    *) fail "unknown step \"$1\"" ;;
  esac
}

# Splits a table row's steps at ';'.
steps_of() {
  local IFS=';'
  local step
  for step in $1; do
    step=${step# }
    [ -z "$step" ] || echo "$step"
  done
}

#-----------------------------------------------------------------------------
# The files
#-----------------------------------------------------------------------------

# crafted.cpf: zeros, with the codes of the reports: row 0 of pattern 0 has
# a D-pad code outside 0..8; in pattern 1 rows 2 and 4 have type 7 and row
# 5 a type outside the list; pattern 0's action type and statuses are
# outside theirs; names in the ANSI code page, one without its NUL, one
# with bytes after it; reserved bytes set in rows and conditions.
make_crafted() {
  new_pattern_file crafted.cpf
  poke crafted.cpf "$(row_offset 0 0)" '\x03'
  poke crafted.cpf $(($(row_offset 0 0) + 32)) '\x19'
  poke crafted.cpf $(($(row_offset 0 0) + 1)) '\xa5'            # reserved_1
  poke crafted.cpf $(($(row_offset 0 0) + 34)) '\x01\x02\x03'  # reserved_34
  poke crafted.cpf "$(row_offset 1 2)" '\x07'
  poke crafted.cpf "$(row_offset 1 4)" '\x07'
  poke crafted.cpf "$(row_offset 1 5)" '\xc8'
  local conditions=$(($(pattern_offset 0) + 44 * 40))
  poke crafted.cpf $((conditions + 4 * 8)) '\x09\x00\x00\x00'    # my_status
  poke crafted.cpf $((conditions + 4 * 9)) '\xff\xff\xff\xff'    # opp_status_1
  poke crafted.cpf $((conditions + 4 * 15)) '\x5a\x5a\x5a\x5a'   # reserved_15
  poke crafted.cpf $((conditions + 4 * 18)) '\x00\x01\x00\x00'   # action_type 256
  poke crafted.cpf "$(name_offset 0)" '\xc4rger \xe9t\xe9'
  poke crafted.cpf "$(name_offset 1)" 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'
  poke crafted.cpf "$(name_offset 2)" 'Boss\x00left over'
}

# random.cpf: every byte from a generator with a fixed seed, so every
# field, reserved ones and names included, holds what chance gives.
make_random() {
  LC_ALL=C awk -v size="$PATTERN_FILE_SIZE" \
    'BEGIN { srand(32); for (i = 0; i < size; i++) printf "%c", int(rand() * 256) }' >random.cpf
  [ "$(stat -c %s random.cpf)" = "$PATTERN_FILE_SIZE" ] || fail "random.cpf has the wrong size"
}

#-----------------------------------------------------------------------------
# One row of the table
#-----------------------------------------------------------------------------

# expect_bytes FILE CHECKS: each check "OFFSET=HEX" holds in FILE.
expect_bytes() {
  local file=$1 check offset want got
  for check in $2; do
    offset=$((${check%%=*}))
    want=${check#*=}
    got=$(od -An -tx1 -j "$offset" -N 1 "$file" | tr -d ' ')
    [ "$got" = "$want" ] || fail "$file: byte $offset is $got, expected $want"
  done
}

run_row() {
  local name=$1 fixture=$2 steps=$3 checks=$4 step replay="" wine_out linux_out
  wine_out="$here/wine-$row.cpf"
  linux_out="$here/linux-$row.cpf"

  while read -r step; do
    parse_step "$step"
    replay+="$VERB${ID:+ $ID}${ARGUMENT:+ $ARGUMENT};"
  done < <(steps_of "$steps")

  # The Linux build's editor.
  VELMARK_REPLAY_OPEN="$here/$fixture" VELMARK_REPLAY_STEPS="$replay" \
    VELMARK_REPLAY_SAVE="$linux_out" \
    "$LINUX_EDITOR" --gtest_filter=ReplayPeer.AppliesTheStepsAndSaves >"$here/linux-$row.log" 2>&1 ||
    { cat "$here/linux-$row.log" >&2; fail "the Linux editor could not do the steps of \"$name\""; }
  saved_whole "$linux_out" || fail "the Linux editor saved no file for \"$name\""

  # velmark.exe, the file opened at start.
  wine "$VELMARK" "$(windows_path "$here/$fixture")" &
  editor=$!
  editor_wid=$(wait_window "$editor" "$fixture - Velmark English")
  wait_keyboard "$editor_wid"
  editor_geometry "$editor_wid"
  while read -r step; do
    parse_step "$step"
    wine_step "$VERB" "$ID" "$ARGUMENT"
  done < <(steps_of "$steps")
  click_control "$(control_id Save)"
  choose_path "$editor" "Save As" "$(windows_path "$wine_out")" "$editor_wid"
  wait_until "$wine_out written" saved_whole "$wine_out"
  quit_with_yes "$editor" "$editor_wid"
  editor=""

  expect_bytes "$linux_out" "$checks"
  if ! cmp -s "$linux_out" "$wine_out"; then
    { cmp -l "$linux_out" "$wine_out" || true; } | head -n 8 >&2
    fail "\"$name\": velmark.exe saved other bytes than the Linux editor (offset, Linux, Windows; octal)"
  fi
}

make_crafted
make_random

# FIXME: "name" on pattern 4 of random.cpf (40 bytes, no NUL) makes
# velmark.exe fault under Wine before the name dialog shows: Wine's own edit
# box faults in gdi32 while it takes the name (WM_SETTEXT, in its trace), also
# with the control characters replaced; the same bytes ended by a NUL after
# 16 do not, and the editor dialog opened on 40-byte names in a unit test
# (tests/editor/windows/name_dialog_test.cpp) does not either. Kept out of
# the table until the cause is found.
# name | file | steps | bytes the Linux editor's file must hold (offset=hex),
# so that a replay that did nothing cannot pass
table=(
  "walk down the pattern list|crafted.cpf|pattern 6|$(($(row_offset 0 0) + 32))=ff $(row_offset 0 0)=03"
  "rows inserted and deleted|crafted.cpf|pattern 1; row 2; click CommandCopy; row 4; click CommandInsert; click CommandDelete; row 6|$(row_offset 1 5)=ff $(row_offset 1 4)=07"
  "both lists walked over chance bytes|random.cpf|pattern 3; row 12; pattern 9; row 5; pattern 0|"
  "fields, flags and choices|random.cpf|pattern 4; row 1; type Param0 40000; choose DpadCombo 3; choose TypeCombo 16; type Param2 -7; click FlagEnd; click FlagExtraCommand; row 3; pattern 7; choose ActionTypeCombo 2; choose MyStatusCombo 1; type RangeMin -300; click YAxisRef; pattern 2|$(($(row_offset 4 1) + 32))=03 $(row_offset 4 1)=10"
  "names, patterns copied, pasted and inserted|crafted.cpf|name Boss 1; pattern 2; name Boss 2; pattern 1; click PatternCopy; pattern 8; click PatternPaste; click PatternInsert; pattern 9|$(row_offset 8 2)=07 $(name_offset 0)=42 $(($(name_offset 2) + 6))=00 $(($(name_offset 2) + 7))=66"
)
# SAME_BYTES_ROWS="2 4" runs only those rows, to look at a failure again.
row=0
for entry in "${table[@]}"; do
  IFS='|' read -r name fixture steps checks <<<"$entry"
  row=$((row + 1))
  [ -z "${SAME_BYTES_ROWS:-}" ] || [[ " $SAME_BYTES_ROWS " == *" $row "* ]] || continue
  started=$SECONDS
  run_row "$name" "$fixture" "$steps" "$checks"
  echo "ok: $name ($((SECONDS - started)) s)"
done
echo "${#table[@]} sequences saved the same bytes on both builds"
