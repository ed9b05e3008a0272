#!/usr/bin/env bash
# From a fresh clone: install what is missing, configure, build and run
# every test under AddressSanitizer and UndefinedBehaviorSanitizer, then
# run each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYRRA_SANITIZE=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"

# A clang build of its own that holds only the fuzz targets and the
# libraries they use. A fixed seed keeps a CI run from wandering onto inputs
# another run would not try.
LYRRA_FUZZ_SEED=1 bash scripts/fuzz.sh 5 build/fuzz
