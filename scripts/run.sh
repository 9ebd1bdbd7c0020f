#!/usr/bin/env bash
# Starts what the build produced on the bundled sample.
set -euo pipefail
BUILD=${1:-build}
exec "$BUILD/bin/vellumark" ref "jn 3:16"
