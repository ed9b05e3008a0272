// FastExp2 and FastLog2 beside the C library's exp2 and log2.

#include <cmath>
#include <vector>

#include "benchmark/benchmark.h"
#include "util/math/fastmath.h"

namespace {

// Inputs per iteration. SetItemsProcessed multiplies this by the iterations to give calls per
// second.
const int kCount = 4096;

std::vector<double> Exponents() {
  std::vector<double> v(kCount);
  // The inputs run from -40 to just under 40 in steps of 80/4096, about 0.0195, each offset by
  // 1e-7 x i. For example, i = 2048 gives 0.0002048.
  for (int i = 0; i < kCount; ++i) v[i] = -40.0 + 80.0 * i / kCount + 1e-7 * i;
  return v;
}

std::vector<double> Positives() {
  std::vector<double> v(kCount);
  // The same grid without the offset, raised to powers of 2, so the inputs span 2^-40 to just
  // under 2^40 and log2 returns -40 to under 40.
  for (int i = 0; i < kCount; ++i) v[i] = std::exp2(-40.0 + 80.0 * i / kCount);
  return v;
}

void BM_FastExp2(benchmark::State& state) {
  const std::vector<double> in = Exponents();
  for (auto _ : state) {
    double sum = 0;
    // Summing the results and passing the sum to DoNotOptimize keeps every call from being
    // removed.
    for (double d : in) sum += kFastMathD.FastExp2(d);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FastExp2);

void BM_LibmExp2(benchmark::State& state) {
  const std::vector<double> in = Exponents();
  for (auto _ : state) {
    double sum = 0;
    for (double d : in) sum += std::exp2(d);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_LibmExp2);

void BM_FastLog2(benchmark::State& state) {
  const std::vector<double> in = Positives();
  for (auto _ : state) {
    double sum = 0;
    for (double d : in) sum += kFastMathD.FastLog2(d);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FastLog2);

void BM_LibmLog2(benchmark::State& state) {
  const std::vector<double> in = Positives();
  for (auto _ : state) {
    double sum = 0;
    for (double d : in) sum += std::log2(d);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_LibmLog2);

// The log-semiring step of the transducer code: ln(1 + e^-x).
void BM_LogPosExp(benchmark::State& state) {
  std::vector<double> in(kCount);
  // x runs from 0 to just under 30 in steps of 30/4096.
  for (int i = 0; i < kCount; ++i) in[i] = 30.0 * i / kCount;
  for (auto _ : state) {
    double sum = 0;
    for (double x : in) {
      // The factors are log2 e and ln 2 as single-precision values. They turn e^-x into 2^(-x log2
      // e) and log2 into ln.
      sum += kFastMathD.FastLog2(kFastMathD.FastExp2(-x * 1.4426950216293335) +
                                 1.0) *
             0.6931471824645996;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_LogPosExp);

}  // namespace
