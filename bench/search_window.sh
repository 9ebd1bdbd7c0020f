#!/usr/bin/env bash
# Search in the reader window: from Enter to the results page's document-complete and to the
# search's end, medians per query, in one virtual display.
# Usage: bench/search_window.sh [build-dir] [rounds]
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-9}
[ -x "$BUILD/bench/bench_search_window" ] || { echo "build the bench_search_window target" >&2; exit 1; }
xvfb-run -a "$BUILD/bench/bench_search_window" "$BUILD" "$ROUNDS" 2>/dev/null
