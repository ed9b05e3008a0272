// Load time and full arc iteration of a 100k-state transducer in the
// engine's low-order compact types beside the library's constant and
// compact (weighted acceptor) types, with the size of each file.
//
// The transducer is a weighted acceptor (so that the library's acceptor
// compactor can hold it) with 1 to 5 arcs per state, byte labels, random
// weights and every tenth state final, its arcs sorted by label: the shape
// of a letter-to-sound model.

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <fst/arcsort.h>
#include <fst/compact-fst.h>
#include <fst/const-fst.h>
#include <fst/vector-fst.h>

#include "engine/common/compat/compact_fst.h"

namespace {

constexpr int kStates = 100000;

const fst::StdVectorFst& Source() {
  static const fst::StdVectorFst* const source = [] {
    auto* fst = new fst::StdVectorFst;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> degree(1, 5);
    std::uniform_int_distribution<int> label(1, 200);
    std::uniform_int_distribution<int> state(0, kStates - 1);
    std::uniform_real_distribution<float> weight(0, 10);
    for (int s = 0; s < kStates; ++s) fst->AddState();
    fst->SetStart(0);
    for (int s = 0; s < kStates; ++s) {
      for (int n = degree(random); n > 0; --n) {
        const int l = label(random);
        fst->AddArc(s, fst::StdArc(l, l, weight(random), state(random)));
      }
      if (s % 10 == 0) fst->SetFinal(s, weight(random));
    }
    fst::ArcSort(fst, fst::StdILabelCompare());
    return fst;
  }();
  return *source;
}

// The source in type F, written to bytes once.
template <class F>
const std::string& Bytes() {
  static const std::string* const bytes = [] {
    std::ostringstream strm;
    F(Source()).Write(strm, fst::FstWriteOptions("bench"));
    return new std::string(strm.str());
  }();
  return *bytes;
}

template <class F>
std::unique_ptr<F> Load() {
  std::istringstream strm(Bytes<F>());
  return std::unique_ptr<F>(F::Read(strm, fst::FstReadOptions("bench")));
}

template <class F>
void BM_Load(benchmark::State& state) {
  // Building, converting and writing happen once, outside the timing.
  Bytes<F>();
  for (auto _ : state) {
    std::unique_ptr<F> fst = Load<F>();
    benchmark::DoNotOptimize(fst.get());
  }
  state.counters["file_bytes"] = Bytes<F>().size();
}

// Labels and next states of every arc, summed, and the arc count. Never
// inlined, so that profiles of one pass compare across types and builds.
template <class F>
__attribute__((noinline)) std::pair<int64_t, size_t> SumArcs(const F& fst) {
  int64_t sum = 0;
  size_t arcs = 0;
  for (int s = 0; s < kStates; ++s) {
    for (fst::ArcIterator<F> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const fst::StdArc& arc = aiter.Value();
      sum += arc.ilabel + arc.nextstate;
      ++arcs;
    }
  }
  return {sum, arcs};
}

template <class F>
void BM_IterateArcs(benchmark::State& state) {
  const std::unique_ptr<F> fst = Load<F>();
  const std::pair<int64_t, size_t> expected = SumArcs(Source());
  size_t arcs = 0;
  for (auto _ : state) {
    const std::pair<int64_t, size_t> got = SumArcs(*fst);
    if (got != expected) {
      state.SkipWithError("arcs differ from the source");
      break;
    }
    arcs = got.second;
    benchmark::DoNotOptimize(got);
  }
  state.counters["arcs_per_second"] =
      benchmark::Counter(arcs, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_bytes"] = Bytes<F>().size();
}

#define TRANSDUCER_BENCHMARKS(F, name)                         \
  BENCHMARK_TEMPLATE(BM_Load, F)->Name("load/" name)->Unit(    \
      benchmark::kMillisecond);                                \
  BENCHMARK_TEMPLATE(BM_IterateArcs, F)                        \
      ->Name("iterate_arcs/" name)                             \
      ->Unit(benchmark::kMillisecond)

TRANSDUCER_BENCHMARKS(fst::StdConstFst, "const");
TRANSDUCER_BENCHMARKS(fst::StdCompactAcceptorFst, "compact_acceptor");
TRANSDUCER_BENCHMARKS(fst::LowOrderCompactFst1124, "compact_low_order_1124");
TRANSDUCER_BENCHMARKS(fst::LowOrderShrunkArrayFst1124,
                      "compact_low_order_1124_shrunk_array");

}  // namespace
