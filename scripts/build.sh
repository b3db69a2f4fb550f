#!/usr/bin/env bash
# Configures (once) and builds one variant of the project, all of it or only
# the targets named after the variant.
#   scripts/build.sh [variant] [target...]
#   scripts/build.sh            normal build in build/ (programs in build/bin/)
#   scripts/build.sh sanitize   address + undefined behaviour sanitizers in build-sanitize/
#   scripts/build.sh tsan       thread sanitizer in build-tsan/
#   scripts/build.sh fuzz       clang with libFuzzer targets in build-fuzz/
#   scripts/build.sh bench      the benchmarks (and what they need) in build-bench/
# Benchmarks and fuzz targets are built only in their own variants.
set -euo pipefail
cd "$(dirname "$0")/.."

variant=${1:-normal}
shift || true
flags=(-G Ninja -DVORLAX_WERROR=ON)
case "$variant" in
  normal)   dir=build; flags+=(-DVORLAX_BENCH=OFF) ;;
  sanitize) dir=build-sanitize; flags+=(-DVORLAX_SANITIZE=ON -DVORLAX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  tsan)     dir=build-tsan; flags+=(-DVORLAX_TSAN=ON -DVORLAX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  bench)    dir=build-bench; flags+=(-DVORLAX_TESTS=OFF -DVORLAX_BENCH=ON) ;;
  fuzz)     dir=build-fuzz; flags+=(-DVORLAX_FUZZ=ON -DVORLAX_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "build.sh: unknown variant '$variant' (normal, sanitize, tsan, bench, fuzz)" >&2; exit 2 ;;
esac

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" "${flags[@]}"
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
