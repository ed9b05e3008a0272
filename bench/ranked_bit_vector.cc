// ns per Rank, Select1 and Select0 of RankedBitVector on 8M bits at two
// densities, beside a succinct library's rank support and its constant-time
// select supports on the same bits.
//
//   build/release/bench/bench_ranked_bit_vector

#include "engine/common/core/ranked_bit_vector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <sdsl/bit_vectors.hpp>
#include <sdsl/rank_support_v.hpp>
#include <sdsl/select_support_mcl.hpp>
#include <vector>

namespace {

using speech::lyrra::RankedBitVector;

// 2^23 = 8,388,608 bits. Every position and rank fits in uint32_t, which is the type of the query
// lists.
constexpr uint32_t kBits = 1 << 23;
// Each query list holds 2^16 entries. Run steps through them in order and wraps back to the start.
constexpr size_t kQueries = 1 << 16;

// The bits at density (percent of set bits) 10 or 50.
struct Bits {
  // Bits are written into both copies first. BuildIndex and every init_support run only after the
  // loop, because each index is built over the bits as they stand at that moment. Seeding with the
  // density gives each density its own fixed pattern.
  explicit Bits(int density) : sdsl_bits(kBits, 0) {
    std::mt19937 rng(density);
    ranked.Resize(kBits, false);
    for (uint32_t i = 0; i < kBits; ++i) {
      // A bit is set when a draw in [0, 100) falls below the density. At density 10 the draws 0 to
      // 9 set it, so about one bit in ten.
      if (static_cast<int>(rng() % 100) < density) {
        ranked.Set(i);
        sdsl_bits[i] = 1;
        ++ones;
      }
    }
    ranked.BuildIndex();
    sdsl::util::init_support(rank, &sdsl_bits);
    sdsl::util::init_support(select1, &sdsl_bits);
    sdsl::util::init_support(select0, &sdsl_bits);
    // The query lists use a separate fixed seed, so they are the same on every run.
    std::mt19937 q(7);
    for (size_t i = 0; i < kQueries; ++i) {
      positions.push_back(q() % kBits);
      // Select counts from 1. One-ranks lie in [1, ones] and zero-ranks in [1, kBits - ones], so
      // each select asks for a bit that exists.
      one_ranks.push_back(1 + q() % ones);
      zero_ranks.push_back(1 + q() % (kBits - ones));
    }
  }

  RankedBitVector ranked;
  sdsl::bit_vector sdsl_bits;
  sdsl::rank_support_v<1> rank;
  sdsl::select_support_mcl<1> select1;
  sdsl::select_support_mcl<0> select0;
  uint32_t ones = 0;
  std::vector<uint32_t> positions, one_ranks, zero_ranks;
};

// Each density is built once, on first use, and shared by all benchmarks at that density. Any
// argument other than 10 gets the density-50 set.
const Bits& BitsAt(int density) {
  static const Bits ten(10);
  static const Bits fifty(50);
  return density == 10 ? ten : fifty;
}

// One query runs per iteration. DoNotOptimize keeps each result live, and items processed equals
// the iteration count, so items per second reads as queries per second.
template <typename Query>
void Run(benchmark::State& state, const std::vector<uint32_t>& inputs,
         Query query) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(query(inputs[i]));
    i = (i + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Rank(benchmark::State& state) {
  const Bits& b = BitsAt(state.range(0));
  Run(state, b.positions, [&](uint32_t p) { return b.ranked.Rank(p); });
}
void BM_SdslRank(benchmark::State& state) {
  const Bits& b = BitsAt(state.range(0));
  Run(state, b.positions, [&](uint32_t p) { return b.rank.rank(p); });
}
void BM_Select1(benchmark::State& state) {
  const Bits& b = BitsAt(state.range(0));
  Run(state, b.one_ranks, [&](uint32_t i) { return b.ranked.Select1(i); });
}
void BM_SdslSelect1(benchmark::State& state) {
  const Bits& b = BitsAt(state.range(0));
  // The library gives the position of the bit; ours the one just past it.
  Run(state, b.one_ranks, [&](uint32_t i) { return b.select1.select(i); });
}
void BM_Select0(benchmark::State& state) {
  const Bits& b = BitsAt(state.range(0));
  Run(state, b.zero_ranks, [&](uint32_t i) { return b.ranked.Select0(i); });
}
void BM_SdslSelect0(benchmark::State& state) {
  const Bits& b = BitsAt(state.range(0));
  Run(state, b.zero_ranks, [&](uint32_t i) { return b.select0.select(i); });
}

// Each benchmark runs at densities 10 and 50, which reach BitsAt through state.range(0).
BENCHMARK(BM_Rank)->Arg(10)->Arg(50);
BENCHMARK(BM_SdslRank)->Arg(10)->Arg(50);
BENCHMARK(BM_Select1)->Arg(10)->Arg(50);
BENCHMARK(BM_SdslSelect1)->Arg(10)->Arg(50);
BENCHMARK(BM_Select0)->Arg(10)->Arg(50);
BENCHMARK(BM_SdslSelect0)->Arg(10)->Arg(50);

}  // namespace
