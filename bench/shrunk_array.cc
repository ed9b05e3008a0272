// ShrunkArray against a plain std::vector and two succinct integer vectors
// (a directly addressable code vector and a bit-compressed vector) on 1M
// values of three shapes: ns per random read (GetConst), ns per sequential
// read (Get) and bits per value, side by side.
//
//   build/bench/bench/bench_shrunk_array --benchmark_counters_tabular=true

#include "util/bits/shrunk_array.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sdsl/dac_vector.hpp>
#include <sdsl/int_vector.hpp>
#include <sdsl/util.hpp>
#include <vector>

namespace {

// 2^20 values per array, and 2^16 random reads per iteration.
constexpr size_t kValues = 1 << 20;
constexpr size_t kRandomReads = 1 << 16;

// kShapes sizes the cache and bounds DenseRange, so a new shape needs an entry in kShapeNames too.
enum Shape { kZipf, kUniform12, kRareWide, kShapes };
const char* const kShapeNames[] = {"zipf", "uniform12", "rare_wide"};

// Zipf: ids of 32 bits drawn with probability about 1 / rank, as labels
// of a transducer; uniform12: uniform below 4096; rare_wide: below 16 with
// one value in 32 a random 32-bit one.
const std::vector<uint32_t>& Values(int shape) {
  static std::vector<uint32_t> cache[kShapes];
  std::vector<uint32_t>& values = cache[shape];
  // An empty entry marks a shape not built yet. Each shape is generated once and then reused.
  if (!values.empty()) return values;
  // The seed 42 + shape gives each shape its own repeatable stream.
  std::mt19937_64 rng(42 + shape);
  std::vector<uint32_t> ids(100000);
  for (uint32_t& id : ids) id = static_cast<uint32_t>(rng());
  std::uniform_real_distribution<double> unit(0, 1);
  values.resize(kValues);
  for (uint32_t& v : values) {
    switch (shape) {
      case kZipf:
        // exp(u · ln 1e5) is log-uniform in [1, 1e5). Truncation gives a rank r from 1 to 99999,
        // with chance ln((r + 1) / r) ≈ 1 / r. For example, u = 0.5 gives sqrt(1e5) ≈ 316, which
        // reads ids[315].
        v = ids[static_cast<size_t>(std::exp(unit(rng) * std::log(1e5))) - 1];
        break;
      case kUniform12:
        v = rng() % 4096;
        break;
      case kRareWide:
        // The first draw picks the wide case one time in 32, and a second draw supplies the value.
        v = rng() % 32 == 0 ? static_cast<uint32_t>(rng()) : rng() % 16;
        break;
    }
  }
  return values;
}

const std::vector<size_t>& RandomIndexes() {
  // A fixed seed means every array type reads the same indexes in the same order.
  static const std::vector<size_t> indexes = [] {
    std::mt19937_64 rng(7);
    std::vector<size_t> v(kRandomReads);
    for (size_t& i : v) i = rng() % kValues;
    return v;
  }();
  return indexes;
}

// Each adapter offers Random (const), Next and Bits for the templates below. The plain vector
// always costs 32 bits per value.
struct PlainVector {
  explicit PlainVector(const std::vector<uint32_t>& values) : v(values) {}
  uint64_t Random(size_t i) const { return v[i]; }
  uint64_t Next(size_t i) { return v[i]; }
  double Bits() const { return 8.0 * sizeof(uint32_t); }
  std::vector<uint32_t> v;
};

struct DacVector {
  explicit DacVector(const std::vector<uint32_t>& values) : v(values) {}
  uint64_t Random(size_t i) const { return v[i]; }
  uint64_t Next(size_t i) { return v[i]; }
  // The size in bytes of the whole structure, times 8, spread over kValues.
  double Bits() const { return 8.0 * sdsl::size_in_bytes(v) / kValues; }
  sdsl::dac_vector<> v;
};

struct BitCompressedVector {
  explicit BitCompressedVector(const std::vector<uint32_t>& values)
      : v(values.size(), 0, 32) {
    for (size_t i = 0; i < values.size(); ++i) v[i] = values[i];
    sdsl::util::bit_compress(v);
  }
  uint64_t Random(size_t i) const { return v[i]; }
  uint64_t Next(size_t i) { return v[i]; }
  double Bits() const { return 8.0 * sdsl::size_in_bytes(v) / kValues; }
  sdsl::int_vector<> v;
};

struct Shrunk {
  explicit Shrunk(const std::vector<uint32_t>& values)
      : reader(ShrunkArray::NewReader()) {
    // Init runs only after Build has filled words and key. The reader gets the words, the key and
    // the value count.
    ShrunkArray::Build(values.data(), values.size(), 3, key, &words);
    reader->Init(words.data(), key, values.size());
  }
  uint64_t Random(size_t i) const { return reader->GetConst(i); }
  uint64_t Next(size_t i) { return reader->Get(i); }
  // The 16-byte key included.
  double Bits() const { return (64.0 * words.size() + 128) / kValues; }
  std::vector<uint64_t> words;
  uint64_t key[2];
  std::unique_ptr<ShrunkArray::Reader> reader;
};

// The label shows the shape. Items processed counts reads, not iterations.
void SetCounters(benchmark::State& state, double bits, size_t reads) {
  state.SetLabel(kShapeNames[state.range(0)]);
  state.SetItemsProcessed(state.iterations() * reads);
  state.counters["bits_per_value"] = bits;
  // Seconds per read; printed with an SI prefix (n = ns).
  state.counters["time_per_read"] =
      benchmark::Counter(reads, benchmark::Counter::kIsIterationInvariantRate |
                                    benchmark::Counter::kInvert);
}

template <typename Array>
void BM_RandomRead(benchmark::State& state) {
  // The array is const here, so only Random, and with it GetConst, can be called.
  const Array array(Values(state.range(0)));
  const std::vector<size_t>& indexes = RandomIndexes();
  for (auto _ : state) {
    uint64_t sum = 0;
    // Summing into a value passed to DoNotOptimize keeps every read from being dropped.
    for (size_t i : indexes) sum += array.Random(i);
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state, array.Bits(), indexes.size());
}

template <typename Array>
void BM_SequentialRead(benchmark::State& state) {
  // This array is not const, since Next may change the reader.
  Array array(Values(state.range(0)));
  for (auto _ : state) {
    uint64_t sum = 0;
    for (size_t i = 0; i < kValues; ++i) sum += array.Next(i);
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state, array.Bits(), kValues);
}

// One line registers both read patterns over shapes 0 through 2 for an array type.
#define LYRRA_BENCH_ARRAY(Array)                                        \
  BENCHMARK_TEMPLATE(BM_RandomRead, Array)->DenseRange(0, kShapes - 1); \
  BENCHMARK_TEMPLATE(BM_SequentialRead, Array)->DenseRange(0, kShapes - 1)

LYRRA_BENCH_ARRAY(PlainVector);
LYRRA_BENCH_ARRAY(DacVector);
LYRRA_BENCH_ARRAY(BitCompressedVector);
LYRRA_BENCH_ARRAY(Shrunk);

}  // namespace
