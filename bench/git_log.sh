#!/usr/bin/env bash
# `git log -p` over 100 revisions of one pattern file, shown through
# `cpftool show` as `cpftool git-setup` sets it up: the first run (git's
# textconv cache empty) and a later one (the cache full), beside the same
# history of a plain text file of as many lines (the floor), and beside
# the textconv the README gave before (`cpftool dump`, no cache), and
# beside `cpftool show` with the cache off. Each
# revision changes a few fields of a few rows. Prints the medians of
# RUNS runs each (default 5) and the ratios to the floor.
# Usage: bench/git_log.sh CPFTOOL [RUNS]
set -euo pipefail
cpftool=$(readlink -f "$1")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_GLOBAL="$work/gitconfig" GIT_CONFIG_NOSYSTEM=1 GIT_PAGER=cat
touch "$GIT_CONFIG_GLOBAL"
cd "$work"
git init -q -b main repo
cd repo
git config user.name bench
git config user.email bench@example.org
"$cpftool" git-setup >/dev/null
git config diff.cpfjson.textconv "'$cpftool' dump"

# 100 revisions: the pattern file, the same file under a name that the
# JSON textconv shows, and a text of as many lines as `show` writes,
# changing the same number of lines.
python3 - "$cpftool" <<'PY'
import os, random, subprocess, sys
cpftool = sys.argv[1]
rng = random.Random(100)
image = bytearray(193388)
for p in range(0, 100, 3):                      # a third of the patterns in use
    for r in range(rng.randrange(1, 41)):
        at = 188 + 1892 * p + 44 * r
        image[at] = rng.randrange(20)
        image[at + 2:at + 12] = os.urandom(10)
lines = subprocess.run([cpftool, "show", "-"], input=bytes(image), capture_output=True,
                       check=True).stdout.decode().splitlines()
text = ["line %d %s" % (i, "x" * 40) for i in range(len(lines))]
with open("../lines.txt", "w") as f:
    f.write(str(len(text)))
for revision in range(100):
    for _ in range(3):
        p, r = rng.randrange(100), rng.randrange(40)
        at = 188 + 1892 * p + 44 * r
        image[at + 2 + 2 * rng.randrange(5)] = rng.randrange(256)
        line = rng.randrange(len(text))
        text[line] = "line %d %s" % (line, os.urandom(20).hex())
    for name in ("boss.cpf", "json.cpfj"):
        with open(name, "wb") as f:
            f.write(image)
    with open("plain.txt", "w") as f:
        f.write("\n".join(text) + "\n")
    subprocess.run(["git", "add", "-A"], check=True)
    subprocess.run(["git", "commit", "-qm", "revision %d" % revision], check=True)
PY
echo '*.cpfj diff=cpfjson' >>.git/info/attributes

# seconds COMMAND...: the wall time of one run, output thrown away.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
clear_cache() { git update-ref -d refs/notes/textconv/cpf 2>/dev/null || true; }

floor=$(for _ in $(seq "$runs"); do seconds git log -p -- plain.txt; done | median)
cold=$(for _ in $(seq "$runs"); do clear_cache; seconds git log -p -- boss.cpf; done | median)
git log -p -- boss.cpf >/dev/null  # fills the cache
warm=$(for _ in $(seq "$runs"); do seconds git log -p -- boss.cpf; done | median)
uncached=$(for _ in $(seq "$runs"); do
  seconds git -c diff.cpf.cachetextconv=false log -p -- boss.cpf
done | median)
json=$(for _ in $(seq "$runs"); do seconds git log -p -- json.cpfj; done | median)
shown=$(git log -p -- boss.cpf | wc -c)
dumped=$(git log -p -- json.cpfj | wc -c)
plain=$(git log -p -- plain.txt | wc -c)

echo "100 revisions, $(cat ../lines.txt) lines a revision; medians of $runs runs"
printf '| what | seconds | beside the floor | output bytes |\n|---|---|---|---|\n'
row() { printf '| %s | %.3f | %.2f | %s |\n' "$1" "$2" "$(awk -v t="$2" -v f="$floor" 'BEGIN { print t / f }')" "$3"; }
row "plain text file (floor)" "$floor" "$plain"
row "cpftool show, first run (cache empty)" "$cold" "$shown"
row "cpftool show, cache full" "$warm" "$shown"
row "cpftool show, cache off" "$uncached" "$shown"
row "cpftool dump as textconv, no cache (before)" "$json" "$dumped"
