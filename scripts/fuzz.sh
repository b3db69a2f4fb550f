#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each in turn. Seeds come from
# tests/fuzz/corpus/<name>/.
#   scripts/fuzz.sh [seconds]          each target for that many seconds
#                                      (default 20; CI runs 15)
#   scripts/fuzz.sh --long [minutes]   before a release: each target for that
#                                      many minutes (default 10); what it
#                                      finds is kept in build-fuzz/corpus/<name>/
#                                      and grows from one long run to the next
# A target that finds a fault stops; its input is kept in a folder that is
# named on standard error (reproduce: build-fuzz/bin/<name> FILE).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [seconds] | scripts/fuzz.sh --long [minutes]" >&2
  exit 2
}
# A positive whole number: libFuzzer takes a time of 0 as "no limit".
check_count() {
  case "$1" in '' | *[!0-9]* | 0*) usage ;; esac
}

long=0
if [ "${1:-}" = "--long" ]; then
  long=1
  minutes=${2:-10}
  check_count "$minutes"
  seconds=$((minutes * 60))
else
  seconds=${1:-20}
  check_count "$seconds"
fi

# Only the targets are built: tests/fuzz/<name>.cpp gives build-fuzz/bin/<name>.
names=()
for source in tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$source" .cpp)"); done
scripts/build.sh fuzz "${names[@]}"
status=0
for name in "${names[@]}"; do
  target=build-fuzz/bin/$name
  work=$(mktemp -d)
  corpus=$work
  if [ $long = 1 ]; then
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
  fi
  seeds=tests/fuzz/corpus/$name
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=30 -max_len=8192 -artifact_prefix="$work/" "$corpus" \
       $( [ -d "$seeds" ] && echo "$seeds" ) >"$work/log" 2>&1; then
    echo "fuzz: $name found a fault (input and log kept in $work):" >&2
    tail -40 "$work/log" >&2
    status=1
    continue
  fi
  grep -E '^Done|stat::number_of_executed_units' "$work/log" | tail -1 || true
  rm -rf "$work"
done
exit $status
