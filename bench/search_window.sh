#!/usr/bin/env bash
# Search in the reader window: from Enter to the results page's document-complete and to the
# search's end, medians per query, in one virtual display.
# Usage: bench/search_window.sh [build-dir] [rounds]
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-9}
[ -x "$BUILD/bench/bench_search_window" ] || { echo "build the bench_search_window target" >&2; exit 1; }
# A home of its own: the sample remembers the reader's place, and the run must start on the
# welcome page and leave nothing in the user's folders.
HOMEDIR=$(mktemp -d "${TMPDIR:-/tmp}/vm-bench-home-XXXXXX")
trap 'rm -rf "$HOMEDIR"' EXIT
XDG_CACHE_HOME=${XDG_CACHE_HOME:-$HOME/.cache} HOME=$HOMEDIR XDG_STATE_HOME=$HOMEDIR/state \
  XDG_DATA_HOME=$HOMEDIR/data xvfb-run -a "$BUILD/bench/bench_search_window" "$BUILD" "$ROUNDS" \
  2>/dev/null
