#!/usr/bin/env bash
# The reader's start-up against Xiphos's, both watched from outside the same way
# (bench_startup_watch): exec to the main window's map, and exec to its text painted (screenshot
# polling until half the text's pixels show). Runs alternate (reader, Xiphos, reader, ...), each on
# a virtual display of its own, so that a busy machine slows both alike. The reader starts on its
# start location (the sample distribution with Intro= empty) with a HOME and runtime folder of its
# own each run; Xiphos reads sword-text-kjv with a settings folder prepared by one run before the
# measured ones, so that no first-run dialog shows. Prints the medians and the ratios (reader /
# Xiphos; below 1.0 is faster).
#
# Usage: bench/startup_vs_xiphos.sh [build-dir] [runs]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-11}
WATCH="$BUILD/bench/bench_startup_watch"
[ -x "$WATCH" ] || { echo "build the bench_startup_watch target" >&2; exit 1; }
[ -x "$BUILD/dist/vellumark-reader" ] || { echo "build the sample distribution" >&2; exit 1; }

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
PROGRAM="$WORK/reader"
mkdir -p "$PROGRAM"
for f in Data Help Library images; do ln -s "$BUILD/dist/$f" "$PROGRAM/$f"; done
sed 's/^Intro=.*/Intro=/' "$BUILD/dist/vellumark-reader.ini" >"$PROGRAM/vellumark-reader.ini"
cp "$BUILD/dist/vellumark-reader" "$PROGRAM/vellumark-reader"

SCREEN=(-s "-screen 0 1280x1024x24")
# Where each program paints its first verse's lines, in its main window at the size it opens with
# on this screen (the reader's designed 900x700, Xiphos's 800x600): John 1:1 on the reader's start
# location, Romans 8:26 at the top of Xiphos's text pane.
READER_VERSE=185,212,530,52
XIPHOS_VERSE=205,100,250,135
# One watched start: "mapped MS text MS".
watch_reader() {
  local home="$WORK/reader-home" run="$WORK/reader-run"
  rm -rf "$home" "$run" && mkdir -p "$home" "$run" && chmod 700 "$run"
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_RUNTIME_DIR="$run" \
    xvfb-run -a "${SCREEN[@]}" "$WATCH" 4 "$READER_VERSE" "$PROGRAM/vellumark-reader" 2>/dev/null
}
XIPHOS_HOME="$WORK/xiphos-home"
mkdir -p "$XIPHOS_HOME"
watch_xiphos() {
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$XIPHOS_HOME" \
    xvfb-run -a "${SCREEN[@]}" "$WATCH" 6 "$XIPHOS_VERSE" xiphos 2>/dev/null
}
# The settings folder: Xiphos writes it on its first run.
watch_xiphos >/dev/null || true
watch_reader >/dev/null || true

: >"$WORK/reader.txt"
: >"$WORK/xiphos.txt"
for ((i = 0; i < RUNS; i++)); do
  watch_reader >>"$WORK/reader.txt" || true
  watch_xiphos >>"$WORK/xiphos.txt" || true
done

median() {  # column $2 of the lines of $1 whose value is not -1
  awk -v c="$2" '$c >= 0 {print $c}' "$1" | sort -n |
    awk '{v[NR]=$1} END {if (NR == 0) print -1; else if (NR % 2) print v[(NR+1)/2];
                         else print (v[NR/2]+v[NR/2+1])/2}'
}
rm=$(median "$WORK/reader.txt" 2)
rt=$(median "$WORK/reader.txt" 4)
xm=$(median "$WORK/xiphos.txt" 2)
xt=$(median "$WORK/xiphos.txt" 4)
printf "%-34s %10s %10s %8s\n" "start-up, median of $RUNS (ms)" reader xiphos ratio
printf "%-34s %10.1f %10.1f %8.2f\n" "exec to window mapped" "$rm" "$xm" "$(awk -v a="$rm" -v b="$xm" 'BEGIN{print a/b}')"
printf "%-34s %10.1f %10.1f %8.2f\n" "exec to text painted" "$rt" "$xt" "$(awk -v a="$rt" -v b="$xt" 'BEGIN{print a/b}')"
