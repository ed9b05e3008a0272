// Time to build a level as the builders do: append each daughter to its
// stream and make it the parent's last daughter (SetLastDaughter), for
// 1000, 4000 and 16000 daughters under one parent: the time per daughter
// stays flat as the range grows.
//
// No public library links these items, so the peer is the linear floor:
// appending every daughter first and parenting the whole range with one
// call. The benchmark checks that both give every daughter the parent and
// end the range at the last one.

#include <benchmark/benchmark.h>

#include "engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace lyrra {
namespace {

bool RangeIsWhole(const LinguisticItem& parent,
                  const LinguisticStream& daughters) {
  for (const LinguisticItem* d = daughters.head(); d != nullptr;
       d = d->next()) {
    if (d->parent() != &parent) return false;
  }
  return parent.first_daughter() == daughters.head() &&
         parent.last_daughter() == daughters.tail();
}

void SetPerDaughter(benchmark::State& state) {
  state.counters["per_daughter"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate |
          benchmark::Counter::kInvert);
}

void BM_SetLastDaughter(benchmark::State& state) {
  for (auto _ : state) {
    LinguisticItem parent;
    LinguisticStream daughters;
    for (int64_t i = 0; i < state.range(0); ++i) {
      parent.SetLastDaughter(daughters.AppendNew());
    }
    if (!RangeIsWhole(parent, daughters)) {
      state.SkipWithError("a daughter lacks its parent");
      return;
    }
  }
  SetPerDaughter(state);
}
BENCHMARK(BM_SetLastDaughter)->Arg(1000)->Arg(4000)->Arg(16000);

void BM_PeerOneRange(benchmark::State& state) {
  for (auto _ : state) {
    LinguisticItem parent;
    LinguisticStream daughters;
    for (int64_t i = 0; i < state.range(0); ++i) daughters.AppendNew();
    parent.SetFirstDaughter(daughters.head());
    parent.SetLastDaughter(daughters.tail());
    if (!RangeIsWhole(parent, daughters)) {
      state.SkipWithError("a daughter lacks its parent");
      return;
    }
  }
  SetPerDaughter(state);
}
BENCHMARK(BM_PeerOneRange)->Arg(1000)->Arg(4000)->Arg(16000);

}  // namespace
}  // namespace lyrra
}  // namespace speech
