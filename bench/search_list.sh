#!/usr/bin/env bash
# Listing many verses: `vellumark search the` (24,127 verses of the sample KJV, every one printed
# with its text) against `grep -wi the kjv.txt`, kjv.txt being `vellumark read --all` of the same
# book. Both write to a pipe (to /dev/null grep would stop at its first match); the measure is CPU
# time of the measured process (user + system, from wait4) in the C.UTF-8 locale. Runs alternate (list, scan, list,
# scan, ...) so that both see the same machine; the script prints each side's median and the
# ratio of the medians (list / scan), and `--count` of the same word for comparison.
# Usage: bench/search_list.sh [build-dir] [runs] [word]
set -euo pipefail
export LC_ALL=C.UTF-8
BUILD=${1:-build}
RUNS=${2:-21}
WORD=${3:-the}
DIST=$(cd "$BUILD/dist" && pwd)
TOOL="$DIST/vellumark"
BOOK="$DIST/Library/kjv.hbp"
[ -x "$TOOL" ] || { echo "no $TOOL: build first" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vm-search-list-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$TOOL" read "$BOOK" --all > "$WORK/kjv.txt"

# CPU milliseconds (user + system) of one run of "$@", its output read by cat through a pipe.
cpu_ms() {
  python3 -c '
import os, subprocess, sys
cat = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
pid = os.fork()
if pid == 0:
    os.dup2(cat.stdin.fileno(), 1)
    os.execvp(sys.argv[1], sys.argv[1:])
cat.stdin.close()
_, _, usage = os.wait4(pid, 0)
cat.wait()
print("%.1f" % ((usage.ru_utime + usage.ru_stime) * 1000))' "$@"
}

list=() scan=() count=()
cpu_ms "$TOOL" search "$BOOK" "$WORD" > /dev/null  # warms the file cache
cpu_ms grep -wi "$WORD" "$WORK/kjv.txt" > /dev/null
for _ in $(seq "$RUNS"); do
  list+=("$(cpu_ms "$TOOL" search "$BOOK" "$WORD")")
  scan+=("$(cpu_ms grep -wi "$WORD" "$WORK/kjv.txt")")
  count+=("$(cpu_ms "$TOOL" search "$BOOK" --count "$WORD")")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END {
  printf "%.1f", (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
ml=$(median "${list[@]}") ms=$(median "${scan[@]}") mc=$(median "${count[@]}")
echo "verses: listed $("$TOOL" search "$BOOK" "$WORD" | wc -l), lines grep finds $(grep -wic "$WORD" "$WORK/kjv.txt")"
echo "CPU medians over $RUNS alternating runs (ms):"
awk -v l="$ml" -v s="$ms" -v c="$mc" -v w="$WORD" 'BEGIN {
  printf "  vellumark search %s %.1f, grep -wi %s kjv.txt %.1f, ratio %.2f; search --count %s %.1f\n",
         w, l, w, s, (s > 0 ? l / s : 0), w, c }'
