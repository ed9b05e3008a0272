// HalfToFloat beside the F16C conversion instruction, over every half.

#include <cpuid.h>
#include <immintrin.h>

#include <cstdint>
#include <vector>

#include "benchmark/benchmark.h"
#include "util/math/half_float.h"

namespace {

// Because 40503 is odd, multiplying by it modulo 2^16 is a bijection. Each of the 65536 halves
// therefore appears exactly once, in scrambled order: for example, 1 maps to 40503 and 2 to 15470.
std::vector<uint16_t> AllHalves() {
  std::vector<uint16_t> v(65536);
  for (uint32_t h = 0; h < 65536; ++h) v[h] = static_cast<uint16_t>(h * 40503u);
  return v;
}

// The target attribute compiles only this function with F16C. It must be called only on processors
// that have the instruction.
__attribute__((target("f16c"))) float F16cHalfToFloat(uint16_t h) {
  return _cvtsh_ss(h);
}

void BM_HalfToFloat(benchmark::State& state) {
  const std::vector<uint16_t> in = AllHalves();
  for (auto _ : state) {
    float sum = 0;
    for (uint16_t h : in) sum += HalfToFloat(h);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_HalfToFloat);

__attribute__((target("f16c"))) void BM_F16cHalfToFloat(benchmark::State& state) {
  const std::vector<uint16_t> in = AllHalves();
  for (auto _ : state) {
    float sum = 0;
    for (uint16_t h : in) sum += F16cHalfToFloat(h);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * in.size());
}

bool HasF16c() {
  unsigned eax, ebx, ecx, edx;
  // F16C support is reported in ECX of CPUID leaf 1. Because of the &&, RegisterBenchmark runs
  // only when this returns true.
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C) != 0;
}

// Registered only where the processor has the instruction.
const bool kF16cRegistered = HasF16c() &&
    benchmark::RegisterBenchmark("BM_F16cHalfToFloat", BM_F16cHalfToFloat);

}  // namespace
