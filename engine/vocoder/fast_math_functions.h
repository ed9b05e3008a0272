// The sinusoidal vocoder's math object: a 1024-step cosine table with
// linear interpolation that replaces the standard cosine in per-harmonic
// envelope sums.
//
// Constructing one reseeds this thread's noise source with kNoiseSeed, so
// the random phases drawn after a vocoder part is built are always the same.
//
//   FastMathFunctions<float> math;
//   float angle = w, sum = 0;
//   for (int m = 1; m < M; ++m, angle += w) sum += c[m] * math.Cos(angle);

#ifndef ENGINE_VOCODER_FAST_MATH_FUNCTIONS_H_
#define ENGINE_VOCODER_FAST_MATH_FUNCTIONS_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {

template <typename T>
class FastMathFunctions;

template <>
class FastMathFunctions<float> {
 public:
  FastMathFunctions();

  // cos(x) within 5e-6 plus one index unit (7.5e-7 rad) of truncation.
  // |x| must stay below 1608 rad (the index is a 32-bit integer); negative
  // angles wrap into the same cycle.
  float Cos(float x) const {
    // One cycle is 2^23 index units: the top ten bits pick a (value, slope)
    // pair, the low thirteen the position within the step.
    const int32_t index = static_cast<int32_t>(x * scale_);
    const float* pair = &table_[(index & kPairMask) >> 12];
    return pair[0] + static_cast<float>(index & kFractionMask) * pair[1];
  }

  int32_t seed() const { return seed_; }

 private:
  static constexpr int32_t kPairMask = 0x7FE000;
  static constexpr int32_t kFractionMask = 0x1FFF;

  int32_t seed_;
  float scale_;  // index units per radian
  // 1024 pairs: cos(2 pi k / 1024) and the rise to the next step per unit.
  std::vector<float> table_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_FAST_MATH_FUNCTIONS_H_
