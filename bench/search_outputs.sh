#!/usr/bin/env bash
# Saves or compares the listings of `vellumark search` for a table of queries on the sample KJV,
# WEB and WEB set: words, phrases, wildcards, apostrophes, hyphens, Strong's numbers, ranges,
# and words that list most verses. A change to the listing keeps its output byte for byte when
# `compare` after it finds every file equal to what `save` wrote before it.
# Usage: bench/search_outputs.sh save|compare DIR [build-dir]
set -uo pipefail
export LC_ALL=C.UTF-8
MODE=$1 DIR=$2 BUILD=${3:-build}
DIST=$(cd "$BUILD/dist" && pwd)
TOOL="$DIST/vellumark"
mkdir -p "$DIR"
queries=(
  'kjv|the' 'kjv|love' 'kjv|"in the beginning"' 'kjv|*ord' 'kjv|love*' 'kjv|*eth' "kjv|Lord's"
  "kjv|king’s" 'kjv|Beth-el' 'kjv|H430' 'kjv|G26' 'kjv|--in NT faith' 'kjv|--in Gen-Deut God'
  'kjv|--in AP and' 'kjv|a*' 'kjv|*s' 'kjv|l*d' 'kjv|faith hope' 'kjv|God H430'
  'web|the' 'web|Yahweh' "web|don't" 'web|twenty-five' 'web|"Holy Spirit"' "web|Yahweh's"
  'web|--in Matt-John Jesus' 'web|*e' 'web|a*' 'web|"twenty five"' 'web|and' 'web|--in AP the'
  'set|the' 'set|love' 'set|--in NT and'
)
status=0 n=0
for entry in "${queries[@]}"; do
  book=${entry%%|*} query=${entry#*|}
  case $book in
    kjv) where=("$DIST/Library/kjv.hbp") ;;
    web) where=("$DIST/Library/web.hbp") ;;
    set) where=(--library "$DIST/Library" --book 1-3) ;;  # the WEB set, read through its volumes
  esac
  n=$((n + 1))
  file="$DIR/$n.out"
  # The query's words as the shell would split them, quotes kept inside a word.
  read -r -a words <<< "$query"
  got=$("$TOOL" search "${where[@]}" "${words[@]}" 2>&1; echo "exit $?")
  if [ "$MODE" = save ]; then
    printf '%s\n' "$got" > "$file"
    echo "$n $book $query: $(($(wc -l < "$file") - 1)) lines"
  elif ! cmp -s <(printf '%s\n' "$got") "$file"; then
    echo "DIFFERS: $n $book $query"
    status=1
  fi
done
[ "$MODE" = compare ] && [ $status = 0 ] && echo "all $n listings byte-identical"
exit $status
