#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a few seconds
# (scripts/fuzz.sh [seconds-per-target]). Seeds come from tests/fuzz/corpus/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
scripts/build.sh fuzz
status=0
for target in build-fuzz/bin/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=tests/fuzz/corpus/$name
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=30 -max_len=8192 -artifact_prefix="$work/" "$work" \
       $( [ -d "$seeds" ] && echo "$seeds" ) >"$work/log" 2>&1; then
    echo "fuzz: $name found a fault:" >&2
    tail -40 "$work/log" >&2
    status=1
  else
    grep -E '^Done|stat::number_of_executed_units' "$work/log" | tail -1 || true
  fi
  rm -rf "$work"
done
exit $status
