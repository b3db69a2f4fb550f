#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and runs them (all, or those named).
# Each prints its ratios against a reference measured in the same run.
#   scripts/bench.sh [name...]      e.g. scripts/bench.sh blit_bench
set -euo pipefail
cd "$(dirname "$0")/.."

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in bench/*_bench.cpp; do names+=("$(basename "$source" .cpp)"); done
fi
scripts/build.sh bench "${names[@]}"
for name in "${names[@]}"; do
  echo "bench: $name"
  build-bench/bin/"$name"
done
