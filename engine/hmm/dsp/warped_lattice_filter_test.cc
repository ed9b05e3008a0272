/*
 * Checks the warped lattice filter: a zero cepstrum passes the input, and alpha 0 matches a plain
 * lattice from ArTool. A warped impulse response follows the cepstrum on the warped axis, an
 * unsupported size fails with a log, and a small transform folds high coefficients onto low ones.
 */
#include "engine/hmm/dsp/warped_lattice_filter.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/ar_tool.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Seeded random cepstrum of m + 1 coefficients, with c[i] bounded by 0.8 / i so the spectrum stays
// smooth.
std::vector<float> SmoothCepstrum(int m, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> c(m + 1);
  c[0] = uniform(rng);
  for (int i = 1; i <= m; ++i) c[i] = 0.8f * uniform(rng) / i;
  return c;
}

TEST(WarpedLatticeFilterTest, ZeroCepstrumPassesTheExcitation) {
  WarpedLatticeFilter lattice;
  lattice.Init(40, 256);
  const std::vector<float> c(25, 0.0f);
  // The gain of 1 follows from r = (1, 0, ...). Reflection is still zero from Init, so Sample
  // below passes x for any alpha.
  EXPECT_FLOAT_EQ(lattice.Convert(c.data(), 24), 1);
  for (unsigned i = 0; i < 40; ++i) EXPECT_NEAR(lattice.target()[i], 0, 1e-6);
  EXPECT_EQ(lattice.lpc()[0], 1);
  for (float x : {1.0f, -2.0f, 0.5f, 0.0f, 3.0f}) {
    EXPECT_NEAR(lattice.Sample(x, 0.42f), x, 1e-6);
  }
}

TEST(WarpedLatticeFilterTest, AlphaZeroIsThePlainLattice) {
  WarpedLatticeFilter lattice;
  lattice.Init(16, 512);
  const std::vector<float> c = SmoothCepstrum(24, 1);
  const float gain = lattice.Convert(c.data(), 24);
  EXPECT_GT(gain, 0);
  // Sample reads reflection(), which Convert leaves alone, so the targets are copied in first.
  std::copy(lattice.target(), lattice.target() + 16, lattice.reflection());
  std::vector<double> k(lattice.target(), lattice.target() + 16);
  std::vector<double> state(16, 0.0);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> uniform(-1, 1);
  for (int t = 0; t < 500; ++t) {
    const double x = uniform(rng);
    double want;
    ArTool::LatticeSynthesize(&x, 1, k.data(), k.data(), 16, state.data(),
                              &want);
    // The tolerance grows with the size of the expected output.
    EXPECT_NEAR(lattice.Sample(static_cast<float>(x), 0), want,
                1e-4 * (1 + std::fabs(want)))
        << t;
  }
}

TEST(WarpedLatticeFilterTest, WarpedResponseFollowsTheCepstrum) {
  // The impulse response's spectrum on the warped axis is the cepstrum's
  // (up to the all-pole fit).
  const float alpha = 0.42f;
  WarpedLatticeFilter lattice;
  lattice.Init(40, 512);
  std::vector<float> c(25, 0.0f);
  c[1] = 0.6f;
  c[2] = -0.2f;
  c[3] = 0.1f;
  const float gain = lattice.Convert(c.data(), 24);
  std::copy(lattice.target(), lattice.target() + 40, lattice.reflection());
  // 2048 samples scaled by the gain stand for the impulse response.
  std::vector<double> h(2048);
  for (size_t t = 0; t < h.size(); ++t) {
    h[t] = gain * lattice.Sample(t == 0 ? 1.0f : 0.0f, alpha);
  }
  for (double f = 100; f < 7500; f += 350) {
    const double w = 2 * M_PI * f / 16000;
    std::complex<double> sum = 0;
    for (size_t t = 0; t < h.size(); ++t) sum += h[t] * std::polar(1.0, -w * t);
    // The standard first-order all-pass frequency warping of w by alpha.
    const double warped =
        w + 2 * std::atan(alpha * std::sin(w) / (1 - alpha * std::cos(w)));
    double log_amplitude = 0;
    // c[0] is 0, so only c[1..3] shape the expected log amplitude.
    for (int i = 1; i <= 3; ++i) log_amplitude += c[i] * std::cos(i * warped);
    // The DFT assumes a 16 kHz rate; 0.05 leaves room for the all-pole fit.
    EXPECT_NEAR(std::log(std::abs(sum)), log_amplitude, 0.05) << f;
  }
}

TEST(WarpedLatticeFilterTest, UnsupportedConversionSize) {
  WarpedLatticeFilter lattice;
  lattice.Init(40, 1000);
  const std::vector<float> c = SmoothCepstrum(24, 3);
  ScopedLogCapture log;
  // 1000 / 2 = 500 matches no case, so Convert returns 0 and target keeps Init's zeros.
  EXPECT_EQ(lattice.Convert(c.data(), 24), 0);
  EXPECT_EQ(lattice.target()[0], 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("WarpedLatticeFilter: Invalid conversion "
                                    "FFT order (1000) supplied!")));
}

TEST(WarpedLatticeFilterTest, SmallConversionWrapsTheCosineIndex) {
  // At N = 64 coefficient 40 sits on the same cosine as coefficient 24.
  WarpedLatticeFilter a, b;
  a.Init(20, 64);
  b.Init(20, 64);
  std::vector<float> c40(41, 0.0f), c24(41, 0.0f);
  // 40 k and 24 k always sum to a multiple of 64, so their cosine table entries mirror each other
  // and hold the same value.
  c40[40] = c24[24] = 0.3f;
  c40[1] = c24[1] = 0.5f;
  // (The recurrence-made table holds cos 2 pi j / 64 and its mirror
  // 64 - j to within rounding only.)
  EXPECT_NEAR(a.Convert(c40.data(), 40), b.Convert(c24.data(), 40), 1e-5);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(a.target()[i], b.target()[i], 1e-6);
  // Guards against both targets being trivially zero.
  EXPECT_GT(std::fabs(a.target()[0]), 0.1);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
