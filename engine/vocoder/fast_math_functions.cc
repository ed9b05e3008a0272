/*
 * Builds a 1024-step cosine table over a cycle of 2^23 phase units, 8192 units a step, storing
 * each value followed by its change per unit toward the next step. It also restarts the noise
 * source with kNoiseSeed.
 */
#include "engine/vocoder/fast_math_functions.h"

#include <cmath>

#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kSteps = 1024;
constexpr int32_t kFullPeriod = 1 << 23;

}  // namespace

FastMathFunctions<float>::FastMathFunctions()
    : seed_(static_cast<int32_t>(kNoiseSeed)),
      scale_(static_cast<float>(kFullPeriod / (2 * M_PI))),
      table_(2 * kSteps) {
  NoiseSrand(kNoiseSeed);
  const double units_per_step = kFullPeriod / kSteps;
  for (int k = 0; k < kSteps; ++k) {
    const double value = std::cos(2 * M_PI * k / kSteps);
    const double next = std::cos(2 * M_PI * (k + 1) / kSteps);
    table_[2 * k] = static_cast<float>(value);
    table_[2 * k + 1] = static_cast<float>((next - value) / units_per_step);
  }
}

}  // namespace lyrra
}  // namespace speech
