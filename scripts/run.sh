#!/usr/bin/env bash
# Starts what the build produced on the bundled sample: until the reader window exists, prints
# John 3:16 from the sample distribution's configured book (the KJV).
set -euo pipefail
BUILD=${1:-build}
exec "$BUILD/bin/vellumark" show --library "$BUILD/dist/Library" --book 1-1 "John 3:16"
