#!/usr/bin/env bash
# Compiling an OSIS Bible, whole processes: `vellumark compile` against `osis2mod OUT FILE -z z`
# (Debian package libsword-utils) on the KJV the build exported and on a generated OSIS with
# every verse's text ten times (bench/osis_ten_times.py). Peak memory (maximum resident set),
# wall and CPU time (user + system) come from /usr/bin/time; runs alternate (ours, theirs,
# ours, ...) on the cores given (default two: taskset -c 0,1). The script prints each side's
# medians and the ratios ours / theirs.
# Usage: bench/compile_vs_osis2mod.sh [build-dir] [runs] [cores]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
CORES=${3:-0,1}
TOOL=$(cd "$BUILD" && pwd)/bin/vellumark
KJV=$(cd "$BUILD" && pwd)/osis/kjv.xml
[ -x "$TOOL" ] || { echo "no $TOOL: build first" >&2; exit 1; }
[ -f "$KJV" ] || { echo "no $KJV: build the sample_dist target first" >&2; exit 1; }
if ! command -v osis2mod >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends libsword-utils >/dev/null
fi
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (Debian package time)" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vm-compile-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
python3 "$(dirname "$0")/osis_ten_times.py" "$KJV" "$WORK/kjv10.xml"

# One run: prints "wall cpu kilobytes".
measure() {
  /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" taskset -c "$CORES" "$@" >/dev/null 2>&1
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$WORK/time"
}
median() { sort -n | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

for input in "$KJV" "$WORK/kjv10.xml"; do
  : > "$WORK/ours" ; : > "$WORK/theirs"
  for _ in $(seq "$RUNS"); do
    rm -rf "$WORK/out" "$WORK/mod" && mkdir -p "$WORK/out" "$WORK/mod"
    measure "$TOOL" compile --quiet "$input" "$WORK/out/bible.hbp" >> "$WORK/ours"
    measure osis2mod "$WORK/mod" "$input" -z z >> "$WORK/theirs"
  done
  for side in ours theirs; do
    for k in 1 2 3; do
      cut -d' ' -f$k "$WORK/$side" | median > "$WORK/$side.$k"
    done
  done
  awk -v name="$(basename "$input") ($(($(stat -c %s "$input") / 1000000)) MB)" -v n="$RUNS" -v cores="$CORES" \
      -v ow="$(cat "$WORK/ours.1")" -v oc="$(cat "$WORK/ours.2")" -v om="$(cat "$WORK/ours.3")" \
      -v tw="$(cat "$WORK/theirs.1")" -v tc="$(cat "$WORK/theirs.2")" -v tm="$(cat "$WORK/theirs.3")" 'BEGIN {
    printf "%s, median of %d alternating runs on cores %s:\n", name, n, cores
    printf "  vellumark compile: wall %.2f s, cpu %.2f s, peak %.1f MB\n", ow, oc, om / 1024
    printf "  osis2mod -z z:     wall %.2f s, cpu %.2f s, peak %.1f MB\n", tw, tc, tm / 1024
    printf "  ratio:             wall %.2f, cpu %.2f, peak %.2f\n", ow / tw, oc / tc, om / tm }'
done
