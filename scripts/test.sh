#!/usr/bin/env bash
# Builds one variant (default: normal) and runs its whole test suite. The
# thread sanitizer variant builds and runs only the test programs whose
# tests run threads (label "threads").
#   scripts/test.sh [normal|sanitize|tsan] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-normal}
shift || true
case "$variant" in
  normal) dir=build ;;
  *) dir=build-$variant ;;
esac
if [ "$variant" = tsan ]; then
  scripts/build.sh tsan threaded_tests
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -L threads "$@"
else
  scripts/build.sh "$variant"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@"
fi
