#!/usr/bin/env bash
# Start-up time of the reader: from exec to the document-complete of the first chapter page, the
# median of several runs inside one virtual display (so the display's own start is not counted).
# Usage: scripts/measure-startup.sh [build-dir] [runs]
#
# The runs use a copy of the sample distribution whose configuration has no welcome page, so the
# start location (John 1:1) is the first page shown. The reader writes the time of that page's
# completion to stderr when VM_STARTUP_TRACE is set, and closes itself with "quit".
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-7}
DIST=$(cd "$BUILD/dist" && pwd)
[ -x "$DIST/vellumark-reader" ] || { echo "no $DIST/vellumark-reader: build first" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vm-startup-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cp "$DIST/vellumark-reader" "$WORK/"
for d in Data Help Library; do ln -s "$DIST/$d" "$WORK/$d"; done
# Nothing remembered either: every run starts at the start location and writes nothing of the
# user's.
sed -e 's/^Intro=.*/Intro=/' -e 's/^RememberReader=.*/RememberReader=0/' \
  "$DIST/vellumark-reader.ini" > "$WORK/vellumark-reader.ini"

cat > "$WORK/runs.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1 runs=$2
# One unmeasured run warms the file cache and WebKit's own caches.
VM_STARTUP_TRACE=quit "$work/vellumark-reader" 2>/dev/null || true
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  VM_STARTUP_TRACE=quit "$work/vellumark-reader" 2>"$work/err" || true
  done_at=$(sed -n 's/^vellumark-reader: first chapter complete at //p' "$work/err" | head -1)
  if [ -z "$done_at" ]; then echo "a run showed no first chapter:" >&2; cat "$work/err" >&2; exit 1; fi
  echo "$start $done_at" | awk '{ printf "%.3f\n", $2 - $1 }'
done
INNER
chmod +x "$WORK/runs.sh"

# WebKit's sandbox and the accessibility bridge are left as they are (the program itself skips
# the bridge when no session bus can serve it): the measurement is of the program as users run it.
times=$(xvfb-run -a "$WORK/runs.sh" "$WORK" "$RUNS")
echo "$times" | tr '\n' ' ' | sed 's/^/runs (s): /'; echo
echo "$times" | sort -n | awk '{ t[NR] = $1 } END {
  m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
  printf "median from exec to the first chapter: %.3f s over %d runs\n", m, NR }'
