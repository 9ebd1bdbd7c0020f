#!/usr/bin/env bash
# The reader's start-up against Xiphos's, both watched from outside the same way
# (bench_startup_watch): exec to the main window's map, and exec to the first verse's lines
# painted (screenshots polled until the rectangle where each program paints its first verse shows
# that verse). Runs alternate (reader, Xiphos, reader, ...), each on a virtual display of its own,
# so that a busy machine slows both alike. The reader starts on its start location (the sample
# distribution with Intro= empty) with a HOME and runtime folder of its own each run; Xiphos reads
# sword-text-kjv with a settings folder prepared by one run before the measured ones, so that no
# first-run dialog shows. Prints every run and the medians, and the ratios (reader / Xiphos; below
# 1.0 is faster).
#
# Usage: bench/startup_vs_xiphos.sh [build-dir] [runs] [other-reader]
#   other-reader: another vellumark-reader executable (an older build) run on the same
#   distribution in the same alternation, for a before/after comparison.
#   VM_BENCH_CPUS=LIST (taskset's list, e.g. 0-3) runs every start, its display and every process
#   it starts on those CPUs only.
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-11}
OTHER=${3:-}
WATCH="$BUILD/bench/bench_startup_watch"
[ -x "$WATCH" ] || { echo "build the bench_startup_watch target" >&2; exit 1; }
[ -x "$BUILD/dist/vellumark-reader" ] || { echo "build the sample distribution" >&2; exit 1; }
[ -z "$OTHER" ] || [ -x "$OTHER" ] || { echo "no program $OTHER" >&2; exit 1; }

# The peer is installed here, not by the project's install script.
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
for p in xiphos sword-text-kjv; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    $SUDO apt-get install -y -qq --no-install-recommends "$p" >/dev/null
  fi
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A program folder on the sample distribution with the given executable.
program_folder() {  # folder executable
  mkdir -p "$1"
  for f in Data Help Library images; do ln -s "$BUILD/dist/$f" "$1/$f"; done
  sed 's/^Intro=.*/Intro=/' "$BUILD/dist/vellumark-reader.ini" >"$1/vellumark-reader.ini"
  cp "$2" "$1/vellumark-reader"
}
program_folder "$WORK/reader" "$BUILD/dist/vellumark-reader"
[ -z "$OTHER" ] || program_folder "$WORK/other" "$OTHER"

PIN=()
if [ -n "${VM_BENCH_CPUS:-}" ]; then PIN=(taskset -c "$VM_BENCH_CPUS"); fi
SCREEN=(-s "-screen 0 1280x1024x24")
# Where each program paints its first verse's lines, in its main window at the size it opens with
# on this screen (the reader's designed 900x700, Xiphos's 800x600): John 1:1 on the reader's start
# location, Romans 8:26 at the top of Xiphos's text pane. VM_WATCH_SHOT=FILE shows the rectangle
# on the last screenshot of a run.
READER_VERSE=185,212,530,52
XIPHOS_VERSE=205,100,250,135
# One watched start: "mapped MS text MS".
watch_reader() {  # program folder
  local home="$WORK/reader-home" run="$WORK/reader-run"
  rm -rf "$home" "$run" && mkdir -p "$home" "$run" && chmod 700 "$run"
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_RUNTIME_DIR="$run" \
    "${PIN[@]}" xvfb-run -a "${SCREEN[@]}" "$WATCH" 4 "$READER_VERSE" "$1/vellumark-reader" \
    2>/dev/null
}
XIPHOS_HOME="$WORK/xiphos-home"
mkdir -p "$XIPHOS_HOME"
watch_xiphos() {
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$XIPHOS_HOME" \
    "${PIN[@]}" xvfb-run -a "${SCREEN[@]}" "$WATCH" 6 "$XIPHOS_VERSE" xiphos 2>/dev/null
}
# The settings folder: Xiphos writes it on its first run. One unmeasured run of each warms the
# file cache.
watch_xiphos >/dev/null || true
watch_reader "$WORK/reader" >/dev/null || true
[ -z "$OTHER" ] || watch_reader "$WORK/other" >/dev/null || true

: >"$WORK/reader.txt"
: >"$WORK/other.txt"
: >"$WORK/xiphos.txt"
for ((i = 0; i < RUNS; i++)); do
  watch_reader "$WORK/reader" >>"$WORK/reader.txt" || echo "mapped -1 text -1" >>"$WORK/reader.txt"
  if [ -n "$OTHER" ]; then
    watch_reader "$WORK/other" >>"$WORK/other.txt" || echo "mapped -1 text -1" >>"$WORK/other.txt"
  fi
  watch_xiphos >>"$WORK/xiphos.txt" || echo "mapped -1 text -1" >>"$WORK/xiphos.txt"
done

runs() {  # the runs of $1, column $2, in order
  awk -v c="$2" '{printf "%s%.0f", (NR > 1 ? " " : ""), $c} END {print ""}' "$1"
}
median() {  # column $2 of the lines of $1 whose value is not -1
  awk -v c="$2" '$c >= 0 {print $c}' "$1" | sort -n |
    awk '{v[NR]=$1} END {if (NR == 0) print -1; else if (NR % 2) print v[(NR+1)/2];
                         else print (v[NR/2]+v[NR/2+1])/2}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{if (a < 0 || b <= 0) print -1; else print a/b}'; }
echo "runs (ms, in order; -1: no window or no text):"
for who in reader other xiphos; do
  [ -s "$WORK/$who.txt" ] || continue
  echo "  $who mapped: $(runs "$WORK/$who.txt" 2)"
  echo "  $who text:   $(runs "$WORK/$who.txt" 4)"
done
rm=$(median "$WORK/reader.txt" 2)
rt=$(median "$WORK/reader.txt" 4)
xm=$(median "$WORK/xiphos.txt" 2)
xt=$(median "$WORK/xiphos.txt" 4)
printf "%-34s %10s %10s %8s\n" "start-up, median of $RUNS (ms)" reader xiphos ratio
printf "%-34s %10.1f %10.1f %8.2f\n" "exec to window mapped" "$rm" "$xm" "$(ratio "$rm" "$xm")"
printf "%-34s %10.1f %10.1f %8.2f\n" "exec to first verse painted" "$rt" "$xt" "$(ratio "$rt" "$xt")"
if [ -s "$WORK/other.txt" ]; then
  om=$(median "$WORK/other.txt" 2)
  ot=$(median "$WORK/other.txt" 4)
  printf "%-34s %10s %10s %8s\n" "the other reader (ms)" other xiphos ratio
  printf "%-34s %10.1f %10.1f %8.2f\n" "exec to window mapped" "$om" "$xm" "$(ratio "$om" "$xm")"
  printf "%-34s %10.1f %10.1f %8.2f\n" "exec to first verse painted" "$ot" "$xt" "$(ratio "$ot" "$xt")"
fi
