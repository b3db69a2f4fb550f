#!/usr/bin/env bash
# Builds one variant (default: normal) and runs its whole test suite.
#   scripts/test.sh [normal|sanitize|tsan] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-normal}
shift || true
scripts/build.sh "$variant"
case "$variant" in
  normal) dir=build ;;
  *) dir=build-$variant ;;
esac
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
