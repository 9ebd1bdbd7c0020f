#!/usr/bin/env bash
# Whole-process word search on the command line: `vellumark search --count love` on the sample
# KJV against `grep -wic love` over the KJV as one plain-text file, both writing to a pipe.
# Runs alternate (index, scan, index, scan, ...) so that both see the same machine; the script
# prints each side's median and the ratio of the medians (index / scan).
# Usage: bench/search_cli.sh [build-dir] [runs] [word]
#
# The plain text comes from the peer tool `bible -f Gen1:1-Rev22:21` (Debian package bible-kjv)
# when it is installed, else from `vellumark search` itself (every verse, one a line).
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-31}
WORD=${3:-love}
DIST=$(cd "$BUILD/dist" && pwd)
TOOL="$DIST/vellumark"
BOOK="$DIST/Library/kjv.hbp"
[ -x "$TOOL" ] || { echo "no $TOOL: build first" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vm-search-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
if command -v bible >/dev/null; then
  bible -f Gen1:1-Rev22:21 > "$WORK/kjv.txt"
  source="bible -f Gen1:1-Rev22:21"
else
  "$TOOL" search "$BOOK" '*' > "$WORK/kjv.txt"
  source="vellumark search '*' (bible-kjv is not installed)"
fi

now() { date +%s%N; }
index_ns=() scan_ns=()
# One unmeasured run of each warms the file cache.
"$TOOL" search "$BOOK" --count "$WORD" | cat > /dev/null
grep -wic "$WORD" "$WORK/kjv.txt" | cat > /dev/null || true
for _ in $(seq "$RUNS"); do
  t0=$(now); "$TOOL" search "$BOOK" --count "$WORD" | cat > /dev/null; t1=$(now)
  grep -wic "$WORD" "$WORK/kjv.txt" | cat > /dev/null || true; t2=$(now)
  index_ns+=($((t1 - t0))) scan_ns+=($((t2 - t1)))
done

median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END {
  printf "%.0f", (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
mi=$(median "${index_ns[@]}") ms=$(median "${scan_ns[@]}")
echo "plain text: $source ($(wc -l < "$WORK/kjv.txt") lines)"
echo "verses found: index $("$TOOL" search "$BOOK" --count "$WORD"), scan $(grep -wic "$WORD" "$WORK/kjv.txt")"
awk -v a="$mi" -v b="$ms" -v n="$RUNS" -v w="$WORD" 'BEGIN {
  printf "median over %d alternating runs: vellumark search --count %s %.1f ms, grep -wic %s %.1f ms, ratio %.2f\n",
         n, w, a / 1e6, w, b / 1e6, a / b }'
