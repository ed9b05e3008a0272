#!/usr/bin/env bash
# Builds every libFuzzer target (the *_fuzz.cc files) with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs each for a
# bounded time on a seed corpus that the target writes with the real savers.
#
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR] [FILTER]
#
# SECONDS per target (default 60); BUILD_DIR defaults to build/fuzz; only
# targets whose name contains FILTER run. LYRRA_FUZZ_SEED fixes libFuzzer's
# seed (0, the default, picks one at random). LYRRA_FUZZ_JOBS targets run
# at once (default: one per core). Inputs the fuzzer finds go to
# BUILD_DIR/fuzz-out/<target>/corpus and are kept for the next run. A
# crash, leak, hang or memory blow-up leaves its input in
# BUILD_DIR/fuzz-out/<target>/ and makes the script fail; rerun it with
# "<target> <input>".
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${2:-build/fuzz}
filter=${3:-}

# A build directory configured before keeps its other settings (its tests,
# for one: scripts/test.sh fuzzes in its test build).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DLYRRA_SANITIZE=ON -DLYRRA_FUZZ=ON >/dev/null
cmake --build "$build" --target lyrra_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Runs one target; its report goes to $out/report, and $out/failed marks a
# failure.
fuzz_one() {
  local name=$1
  local target="$build/fuzzers/$name"
  local out="$build/fuzz-out/$name"
  rm -rf "$out/seeds" "$out"/crash-* "$out"/leak-* "$out"/timeout-* \
         "$out"/oom-* "$out/log" "$out/report" "$out/failed"
  mkdir -p "$out/seeds" "$out/corpus"
  {
    if ! "$target" -write_seeds="$out/seeds" </dev/null; then
      touch "$out/failed"
      echo "fuzz: FAIL $name (writing its seeds)"
      return
    fi
    # The loaders' own output is closed off (-close_fd_mask); libFuzzer and
    # the sanitizers still report.
    if "$target" -max_total_time="$seconds" -seed="${LYRRA_FUZZ_SEED:-0}" \
         -timeout=20 -rss_limit_mb=2048 \
         -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$out/" \
         "$out/corpus" "$out/seeds" </dev/null >"$out/log" 2>&1; then
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log")
      echo "fuzz: ok   $name (${runs:-?} runs in ${seconds}s)"
    else
      touch "$out/failed"
      echo "fuzz: FAIL $name"
      tail -n 40 "$out/log"
      # A crash's own output may say more than the sanitizer did; hangs and
      # memory blow-ups are in the log above already.
      for artifact in "$out"/crash-* "$out"/leak-*; do
        [ -e "$artifact" ] || continue
        echo "fuzz: rerunning $artifact with the target's output:"
        "$target" -timeout=20 -rss_limit_mb=2048 "$artifact" </dev/null 2>&1 |
          tail -n 60 || true
      done
      ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* 2>/dev/null |
        sed 's/^/fuzz: input kept in /' || true
    fi
  } >"$out/report" 2>&1
}

# One target per core at a time: each still gets its full time on a core
# of its own. Reports come out in the order of the list.
jobs=${LYRRA_FUZZ_JOBS:-$(nproc)}
names=()
while read -r name; do
  [[ "$name" == *"$filter"* ]] || continue
  names+=("$name")
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  fuzz_one "$name" &
done <"$build/fuzzers/list.txt"
wait

failed=()
ran=${#names[@]}
for name in "${names[@]}"; do
  out="$build/fuzz-out/$name"
  cat "$out/report"
  [ ! -e "$out/failed" ] || failed+=("$name")
done

if [ "$ran" -eq 0 ]; then
  echo "fuzz: no target of $build/fuzzers/list.txt matched"
  exit 1
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} of $ran targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all $ran targets ran clean for ${seconds}s each"
