/*
 * Tests Sptk against closed forms and round trips. Mc2b and B2mc, and Freqt with alpha and -alpha,
 * must invert each other. C2ir must match the exponential series, B2en must give 1 for a flat
 * filter and grow with exp(2 b[0]), and PostfilterMcp must keep the energy. The LSP tests cover
 * repair, the postfilter's range checks and logging, and Lsp2Mgc's gain floor, while the
 * normalisations and Mgc2mgc are checked by round trip.
 */
#include "engine/hmm/dsp/sptk.h"

#include <cmath>
#include <random>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Deterministic per seed: c[0] in [-2, 2) and c[i] in [-0.8/i, 0.8/i), decaying like 1/i.
std::vector<float> SmoothCepstrum(int m, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(-1, 1);
  std::vector<float> c(m + 1);
  c[0] = 2 * uniform(rng);
  for (int i = 1; i <= m; ++i) c[i] = 0.8f * uniform(rng) / i;
  return c;
}

TEST(SptkTest, Mc2bAndB2mc) {
  std::vector<float> c = {1, 2, 3};
  // alpha 0 copies, both in place and into another buffer.
  Sptk::Mc2b(c.data(), c.data(), 2, 0);
  EXPECT_THAT(c, ElementsAre(1, 2, 3));
  std::vector<float> b(3);
  Sptk::Mc2b(c.data(), b.data(), 2, 0);
  EXPECT_THAT(b, ElementsAre(1, 2, 3));
  Sptk::Mc2b(c.data(), b.data(), 2, 0.5f);
  // b[2] = 3, b[1] = 2 - 0.5 * 3, b[0] = 1 - 0.5 * b[1].
  EXPECT_THAT(b, ElementsAre(1 - 0.5f * 0.5f, 2 - 0.5f * 3, 3));
  const std::vector<float> mc = SmoothCepstrum(24, 1);
  b.resize(25);
  Sptk::Mc2b(mc.data(), b.data(), 24, 0.42f);
  std::vector<float> back(25);
  Sptk::B2mc(b.data(), back.data(), 24, 0.42f);
  for (int i = 0; i <= 24; ++i) EXPECT_NEAR(back[i], mc[i], 1e-6);
  Sptk::B2mc(b.data(), b.data(), 24, 0.42f);  // in place
  for (int i = 0; i <= 24; ++i) EXPECT_NEAR(b[i], mc[i], 1e-6);
}

TEST(SptkTest, FreqtThereAndBack) {
  SptkWorkBuffers work;
  const std::vector<float> c = SmoothCepstrum(10, 2);
  std::vector<float> warped(81), back(11);
  // The warped sequence is cut at order 80, so the round trip only holds to 1e-4.
  Sptk::Freqt(c.data(), 10, warped.data(), 80, 0.42f, &work);
  Sptk::Freqt(warped.data(), 80, back.data(), 10, -0.42f, &work);
  for (int i = 0; i <= 10; ++i) EXPECT_NEAR(back[i], c[i], 1e-4) << i;
  // alpha 0 copies (and zero-extends).
  std::vector<float> copy(13, 9.0f);
  // Prefilled with 9, so the zero at index 12 shows the tail beyond m1 is written.
  Sptk::Freqt(c.data(), 10, copy.data(), 12, 0, &work);
  for (int i = 0; i <= 10; ++i) EXPECT_FLOAT_EQ(copy[i], c[i]);
  EXPECT_EQ(copy[12], 0);
}

TEST(SptkTest, ImpulseResponseAndEnergy) {
  const float c[2] = {0, 0.5f};
  float h[6];
  // exp(0.5 z^-1) has the series h[n] = 0.5^n / n!.
  Sptk::C2ir(c, 2, h, 6);
  double factorial = 1;
  for (int n = 0; n < 6; ++n) {
    if (n > 0) factorial *= n;
    EXPECT_NEAR(h[n], std::pow(0.5, n) / factorial, 1e-7);
  }
  SptkWorkBuffers work;
  std::vector<float> b(5, 0.0f);
  // Zero coefficients give a unit impulse and energy 1; b[0] = 0.5 scales the response by e^0.5
  // and the energy by e.
  EXPECT_NEAR(Sptk::B2en(b.data(), 4, 0.42f, &work), 1, 1e-6);
  b[0] = 0.5f;
  EXPECT_NEAR(Sptk::B2en(b.data(), 4, 0.42f, &work), std::exp(1.0), 1e-5);
}

TEST(SptkTest, MelCepstralPostfilterKeepsTheEnergy) {
  SptkWorkBuffers work;
  const std::vector<float> mc = SmoothCepstrum(24, 3);
  std::vector<float> b(25);
  Sptk::Mc2b(mc.data(), b.data(), 24, 0.42f);
  const std::vector<float> before = b;
  // beta 0 and m = 1 both return before touching b.
  Sptk::PostfilterMcp(&work, b.data(), mc.data(), 0, 0.42f, 24);
  EXPECT_EQ(b, before);
  Sptk::PostfilterMcp(&work, b.data(), mc.data(), 0.4f, 0.42f, 1);
  EXPECT_EQ(b, before);
  Sptk::PostfilterMcp(&work, b.data(), mc.data(), 0.4f, 0.42f, 24);
  EXPECT_NE(b, before);
  // b[2 .. m] are scaled by exactly 1 + beta.
  EXPECT_FLOAT_EQ(b[5], before[5] * 1.4f);
  EXPECT_NEAR(Sptk::B2en(b.data(), 24, 0.42f, &work) /
                  Sptk::B2en(before.data(), 24, 0.42f, &work),
              1, 1e-4);
}

TEST(SptkTest, CheckLspStability) {
  const float pi = static_cast<float>(M_PI);
  std::vector<float> low = {0.01f, 0.02f, 0.05f, 0.03f};
  // The last LSP, 0.03, is below 0.1, so the grid i * pi / 4 replaces all four.
  Sptk::CheckLspStability(low.data(), 4, 0.0001f);
  EXPECT_THAT(low, ElementsAre(0, pi / 4, 2 * (pi / 4), 3 * (pi / 4)));

  std::vector<float> folded = {-0.5f, 1.0f, -4.0f, 3.0f};
  // Folding gives 0.5, 1, 2 pi - 4 ≈ 2.28, 3, already ordered and spaced, so nothing else moves.
  Sptk::CheckLspStability(folded.data(), 4, 0.0001f);
  EXPECT_FLOAT_EQ(folded[0], 0.5f);
  EXPECT_FLOAT_EQ(folded[1], 1.0f);
  EXPECT_FLOAT_EQ(folded[2], 2 * pi - 4);
  EXPECT_FLOAT_EQ(folded[3], 3.0f);

  // Too close neighbours are pushed apart to the minimum spacing.
  std::vector<float> close = {0.5f, 0.5f, 1.0f, 2.0f, 2.0000001f, 3.0f};
  Sptk::CheckLspStability(close.data(), 6, 0.01f);
  // The 0.999 factor absorbs float rounding in the spacing check.
  const float min = pi * 0.01f / 6;
  for (int i = 1; i < 6; ++i) EXPECT_GE(close[i] - close[i - 1], min * 0.999f);
}

TEST(SptkTest, PostfilterLsp) {
  const std::vector<float> in = {5, 0.3f, 0.4f, 1.2f, 1.3f, 2.5f};
  std::vector<float> out(6, -1.0f);
  // beta 1 copies in[1 .. 5] and leaves out[0] at -1.
  EXPECT_TRUE(Sptk::PostfilterLsp(in.data(), out.data(), 1, 2, 5));
  EXPECT_THAT(out, ElementsAre(-1, 0.3f, 0.4f, 1.2f, 1.3f, 2.5f));
  // The endpoints never move and the interior stays ordered.
  EXPECT_TRUE(Sptk::PostfilterLsp(in.data(), out.data(), 0.5f, 2, 5));
  EXPECT_EQ(out[1], 0.3f);
  EXPECT_EQ(out[5], 2.5f);
  for (int i = 1; i < 5; ++i) EXPECT_LT(out[i], out[i + 1]);
  ScopedLogCapture log;
  EXPECT_FALSE(Sptk::PostfilterLsp(in.data(), out.data(), 1.5f, 2, 5));
  EXPECT_FALSE(Sptk::PostfilterLsp(in.data(), out.data(), 0, 2, 5));
  // Each failure logs once, with beta in %e format.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Postfilter coef beta=1.500000e+00 is out "
                                    "of range (0 < beta <=1.0)"),
                          HasSubstr("Postfilter coef beta=0.000000e+00")));
}

TEST(SptkTest, GeneralisedCepstrumNormalisation) {
  const float c[3] = {-8, 1, 2};
  float out[3];
  Sptk::Ignorm(c, out, 2, -1.0f / 3);
  // |-8|^(-1/3) = 0.5 with the sign kept gives k = -0.5.
  EXPECT_FLOAT_EQ(out[0], (-0.5f - 1) / (-1.0f / 3));
  EXPECT_FLOAT_EQ(out[1], -0.5f);
  EXPECT_FLOAT_EQ(out[2], -1.0f);
  const float g[3] = {2, 0.3f, -0.2f};
  float normalised[3], back[3];
  // Gnorm must undo Ignorm for each gamma, including 0 with its exp and log.
  for (float gamma : {0.0f, -0.5f, -1.0f}) {
    Sptk::Ignorm(g, normalised, 2, gamma);
    Sptk::Gnorm(normalised, back, 2, gamma);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], g[i], 1e-5) << gamma;
  }
}

TEST(SptkTest, Lsp2MgcAndMgc2mgc) {
  SptkWorkBuffers work;
  work.stage = 1;
  work.gamma = -1;
  // Floating-point LSP conversion.
  work.lsp_converter.set_fixed_point(false);
  const float lsp[3] = {0, 1.0f, 2.0f};
  float mgc[3];
  Sptk::Lsp2Mgc(lsp, mgc, 2, 0.42f, &work);
  // Gain 0 becomes 0.01: k = 100, c0 = (100 - 1) / -1.
  EXPECT_FLOAT_EQ(mgc[0], -99);
  const float a1 = -(std::cos(1.0f) + std::cos(2.0f));  // [1, a1, a2]
  EXPECT_NEAR(mgc[1], -100 * a1, 1e-3);

  // Same warping and gamma: the identity.
  const std::vector<float> c = SmoothCepstrum(12, 4);
  std::vector<float> out(13);
  // gamma 0 on both sides: exp and log around a Gc2gc that copies.
  Sptk::Mgc2mgc(c.data(), 12, 0.42f, 0, out.data(), 12, 0.42f, 0, &work);
  for (int i = 0; i <= 12; ++i) EXPECT_NEAR(out[i], c[i], 1e-5);
  // gamma 0 to gamma -1 and back.
  std::vector<float> lpc_like(13), again(13);
  Sptk::Mgc2mgc(c.data(), 12, 0.42f, 0, lpc_like.data(), 12, 0.42f, -1,
                &work);
  Sptk::Mgc2mgc(lpc_like.data(), 12, 0.42f, -1, again.data(), 12, 0.42f, 0,
                &work);
  // Only the first seven coefficients are compared, with a loose tolerance, after the round trip
  // through gamma -1 at order 12.
  for (int i = 0; i <= 6; ++i) EXPECT_NEAR(again[i], c[i], 2e-2) << i;
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
