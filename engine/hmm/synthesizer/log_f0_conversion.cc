/*
 * Turns a generated log-F0 value into F0 in Hz, mapping a negative or non-finite result to 0.
 */
#include "engine/hmm/synthesizer/log_f0_conversion.h"

#include <cmath>

namespace speech {
namespace lyrra {
namespace hmm {

float LogF0ToF0(float x, float lambda, float multiply, float add) {
  const float f0 =
      lambda == 0 ? std::exp(x) : std::pow(lambda * x + 1.0f, 1.0f / lambda);
  const float scaled = f0 * multiply + add;
  return std::isfinite(scaled) && scaled >= 0 ? scaled : 0.0f;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
