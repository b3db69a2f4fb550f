#!/usr/bin/env bash
# Builds one variant (default: normal) and runs its whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-normal}
scripts/build.sh "$variant"
case "$variant" in
  normal) dir=build ;;
  *) dir=build-$variant ;;
esac
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
