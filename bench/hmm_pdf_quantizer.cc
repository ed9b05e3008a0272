// Quantised pool building: the per-dimension codebooks and packed indices
// of a pool of 2000 PDFs x 75 dimensions, at 16 and 8 bits per value, in
// seconds (a voice build runs it once per stream and should stay under a
// minute).

#include <cmath>
#include <cstdint>
#include <random>

#include "benchmark/benchmark.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr uint32_t kStates = 5;
constexpr uint32_t kPdfsPerState = 400;
constexpr uint32_t kDimension = 75;

// Means spread per dimension, log-normal variances, as trained cepstra are.
StandardPdfPool SyntheticPool() {
  std::mt19937 rng(7);
  std::normal_distribution<float> normal(0, 1);
  StandardPdfPool pool;
  pool.dimension = kDimension;
  pool.pdfs.resize(kStates);
  for (auto& state : pool.pdfs) {
    state.resize(kPdfsPerState, Gaussian(kDimension));
    for (Gaussian& gaussian : state) {
      for (uint32_t d = 0; d < kDimension; ++d) {
        gaussian[d].mean = normal(rng) / (1 + d);
        gaussian[d].variance = std::exp(normal(rng) - 4) / (1 + d);
      }
    }
  }
  return pool;
}

template <typename Index>
void BM_QuantizePool(benchmark::State& state) {
  const StandardPdfPool source = SyntheticPool();
  // Encode logs its codebook sizes; keep them out of the report.
  ScopedLogCapture log;
  for (auto _ : state) {
    QuantizedPdfPool<Index> pool;
    if (!pool.Encode(source)) state.SkipWithError("Encode failed");
    benchmark::DoNotOptimize(pool.TotalPdfs());
  }
  state.counters["pdfs"] = kStates * kPdfsPerState;
  state.counters["dimension"] = kDimension;
}

BENCHMARK_TEMPLATE(BM_QuantizePool, uint16_t)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_TEMPLATE(BM_QuantizePool, uint8_t)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
