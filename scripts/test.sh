#!/usr/bin/env bash
# From a fresh clone: install what is missing, configure, build and run
# every test under AddressSanitizer and UndefinedBehaviorSanitizer, then
# run each fuzz target for a few seconds.
#
# One clang build holds the tests and the fuzz targets, so every library is
# compiled once: unoptimised, with the sanitizers and libFuzzer's coverage
# instrumentation (the tests' own code goes without it). Libraries nothing
# links are not built, heavy library headers are precompiled per target and
# each target's sources are compiled in batches (unity build).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/test
# Each phase reports its wall and CPU time, so that a slower CI shows where.
phase() {
  local TIMEFORMAT="test.sh: $1 took %0R s wall, %0U+%0S s CPU"
  shift
  time "$@"
}

phase setup bash scripts/setup.sh
phase configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DLYRRA_SANITIZE=ON -DLYRRA_FUZZ=ON -DLYRRA_TESTS=ON -DLYRRA_PCH=ON -DLYRRA_UNITY=ON
phase build cmake --build "$build"
phase ctest ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# A fixed seed keeps a CI run from wandering onto inputs another run would
# not try. The fuzz targets are built already.
phase fuzz env LYRRA_FUZZ_SEED=1 bash scripts/fuzz.sh 5 "$build"
