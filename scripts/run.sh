#!/usr/bin/env bash
# Opens the reader on the bundled sample distribution (the KJV). Without a display it says so and
# prints John 3:16 from the same distribution with the command-line companion instead.
set -euo pipefail
BUILD=${1:-build}
DIST="$BUILD/dist"
if [ ! -x "$DIST/vellumark-reader" ]; then
  echo "run: $DIST/vellumark-reader is missing; build first (make build)" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the reader window cannot open." >&2
  echo "run: start it from a desktop session, or under a virtual one: xvfb-run -a $DIST/vellumark-reader" >&2
  echo "run: meanwhile, John 3:16 from the sample distribution:" >&2
  exec "$DIST/vellumark" show --library "$DIST/Library" --book 1-1 "John 3:16"
fi
exec "$DIST/vellumark-reader"
