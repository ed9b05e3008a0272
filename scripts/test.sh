#!/usr/bin/env bash
# From a fresh clone: install what is missing, configure, build and run
# every test under AddressSanitizer and UndefinedBehaviorSanitizer, then
# run each fuzz target for a few seconds.
#
# One clang build holds the tests and the fuzz targets, so every library is
# compiled once: with the sanitizers and libFuzzer's coverage
# instrumentation, which the tests run with too. Libraries nothing links
# are not built, and heavy library headers are precompiled per target.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/test
bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DLYRRA_SANITIZE=ON -DLYRRA_FUZZ=ON -DLYRRA_TESTS=ON -DLYRRA_PCH=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# A fixed seed keeps a CI run from wandering onto inputs another run would
# not try. The fuzz targets are built already.
LYRRA_FUZZ_SEED=1 bash scripts/fuzz.sh 5 "$build"
