/*
 * Checks the cosine table against known values and against std::cos over one cycle and near the
 * input limit. It also checks that constructing the object restarts the noise source instead of
 * advancing it.
 */
#include "engine/vocoder/fast_math_functions.h"

#include <cmath>

#include "engine/dsp/core/noise_random.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(FastMathFunctionsTest, Landmarks) {
  FastMathFunctions<float> math;
  // Index 0 reads the first table value, cos 0, with a zero fraction, so the result is exact.
  EXPECT_EQ(1.0f, math.Cos(0));
  EXPECT_NEAR(0.0f, math.Cos(static_cast<float>(M_PI / 2)), 1e-5);
  // 2 pi lands on index 2^23, which masks to step 0.
  EXPECT_EQ(math.Cos(0), math.Cos(static_cast<float>(2 * M_PI)));
  EXPECT_EQ(814, math.seed());
}

TEST(FastMathFunctionsTest, FollowsCosineOverItsRange) {
  FastMathFunctions<float> math;
  const struct {
    float limit;
    double tolerance;
  } kRanges[] = {{static_cast<float>(2 * M_PI), 6e-6}, {1600, 2e-4}};
  for (const auto& range : kRanges) {
    double worst = 0;
    const int kPoints = 200001;
    for (int i = 0; i < kPoints; ++i) {
      // Spreads the points evenly from -limit to +limit, so the test also covers negative angles.
      const float x = range.limit * (2.0f * i / (kPoints - 1) - 1);
      worst = std::fmax(worst, std::fabs(math.Cos(x) - std::cos(double{x})));
    }
    // Near 1600 rad the float product x * scale_ keeps fewer low index bits, so the error bound
    // there is looser than within one cycle.
    EXPECT_LT(worst, range.tolerance) << range.limit;
  }
}

TEST(FastMathFunctionsTest, EveryConstructionRestartsTheNoise) {
  NoiseSrand(kNoiseSeed);
  const int first = NoiseRand();
  NoiseSrand(3);
  NoiseRand();
  // NoiseSrand(3) and one draw moved the source away, and this construction puts it back at the
  // first draw after kNoiseSeed.
  FastMathFunctions<float> one;
  EXPECT_EQ(first, NoiseRand());
  NoiseRand();
  FastMathFunctions<float> two;
  FastMathFunctions<float> three;
  // Two constructions in a row still leave the source at its first draw, because each construction
  // reseeds rather than advancing.
  EXPECT_EQ(first, NoiseRand());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
