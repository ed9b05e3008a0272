/*
 * Tests the Levinson-Durbin solver and each ArTool routine on hand-traced small cases and on
 * synthetic signals: a known AR(2) autocorrelation, a stable AR(2) process driven by the
 * fixed-seed noise, and a sum of decaying harmonics. Several tests cross-check two routines,
 * stepping reflection rows up with ReflectionToLpc and comparing them with the LPC rows that the
 * solver or AnalyzeLpc produced. The refusal cases also check that outputs are left as documented
 * and that the logged messages appear in call order.
 */
#include "engine/dsp/core/ar_tool.h"

#include <cmath>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/levinson_durbin.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// With r[0] = 0 the solver gives up. The LPC row falls back to [1, 0, 0, 0], only the three
// reflection slots of order 3 are zeroed, and the fourth keeps its 9.
TEST(LevinsonDurbinTest, ZeroEnergy) {
  const double r[4] = {0, 1, 2, 3};
  double a[4] = {9, 9, 9, 9};
  double k[4] = {9, 9, 9, 9};
  ScopedLogCapture log;
  EXPECT_FALSE(LevinsonDurbin(3, r, a, k));
  EXPECT_THAT(a, ElementsAre(1, 0, 0, 0));
  EXPECT_THAT(k, ElementsAre(0, 0, 0, 9));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("LevinsonDurbin: zero energy")));
}

TEST(LevinsonDurbinTest, SolvesNormalEquations) {
  // Autocorrelation of an AR(2) process x[t] = 0.9 x[t-1] - 0.4 x[t-2] + e.
  const double a1 = -0.9, a2 = 0.4;
  double r[4];
  r[0] = 1;
  r[1] = -a1 / (1 + a2);
  r[2] = -a1 * r[1] - a2;
  r[3] = -a1 * r[2] - a2 * r[1];
  double a[4], k[3];
  ASSERT_TRUE(LevinsonDurbin(3, r, a, k));
  EXPECT_NEAR(a[1], a1, 1e-12);
  EXPECT_NEAR(a[2], a2, 1e-12);
  EXPECT_NEAR(a[3], 0, 1e-12);
  EXPECT_NEAR(k[1], a2, 1e-12);
  double from_k[4];
  ArTool::ReflectionToLpc(k, 3, from_k);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(from_k[i], a[i], 1e-12);
}

// Rms gives (9 + 16) / 4 = 6.25, so 2.5. The weights make the weighted sum 9 + 0.5 * 16 = 17,
// divided by norm 2. With n = 0 the sum stays 0.
TEST(ArToolTest, RmsAndWeightedRms) {
  const double x[] = {3, -4, 0, 0};
  const double w[] = {1, 0.5, 1, 1};
  EXPECT_DOUBLE_EQ(ArTool::Rms(x, 4), 2.5);
  EXPECT_DOUBLE_EQ(ArTool::WeightedRms(w, 2, x, 4), std::sqrt(17.0 / 2));
  EXPECT_EQ(ArTool::WeightedRms(w, 2, x, 0), 0);
}

// The noise source is reseeded on every call, so two calls match exactly. For 20000 samples the
// standard error of the mean is about 0.007, well inside the 0.03 tolerance.
TEST(ArToolTest, GaussianNoiseRepeatsAndIsStandardNormal) {
  std::vector<double> a(20000), b(20000);
  ArTool::GaussianNoise(20000, a.data());
  ArTool::GaussianNoise(20000, b.data());
  EXPECT_EQ(a, b);
  double mean = 0, power = 0;
  for (double v : a) {
    mean += v;
    power += v * v;
  }
  EXPECT_NEAR(mean / a.size(), 0, 0.03);
  EXPECT_NEAR(power / a.size(), 1, 0.05);
}

TEST(ArToolTest, LatticeSynthesize) {
  const double in[] = {1, 0, 0, 2, -1};
  double out[5];
  const double zero[2] = {0, 0};
  double state[2] = {0, 0};
  // With zero coefficients the lattice adds no feedback, so the input passes through unchanged.
  ASSERT_TRUE(ArTool::LatticeSynthesize(in, 5, zero, zero, 2, state, out));
  EXPECT_THAT(out, ElementsAre(1, 0, 0, 2, -1));

  // Order 1 with k = -0.5: y[t] = x[t] + 0.5 y[t-1]; the state carries over.
  const double k[1] = {-0.5};
  double state1[1] = {0};
  ArTool::LatticeSynthesize(in, 3, k, k, 1, state1, out);
  EXPECT_THAT(std::vector<double>(out, out + 3), ElementsAre(1, 0.5, 0.25));
  // This call continues from state1, so its first output is 2 + 0.5 * 0.25 = 2.125 and its second
  // is -1 + 0.5 * 2.125 = 0.0625.
  ArTool::LatticeSynthesize(in + 3, 2, k, k, 1, state1, out);
  EXPECT_THAT(std::vector<double>(out, out + 2), ElementsAre(2.125, 0.0625));

  // Coefficients move from k_from at the first sample to k_to at the last.
  const double from[1] = {0};
  const double to[1] = {-1};
  const double impulse[3] = {1, 0, 0};
  double fresh[1] = {0};
  // Over three samples k steps 0, -0.5, -1. The impulse response is therefore 1, then 0.5 * 1,
  // then 1 * 0.5.
  ArTool::LatticeSynthesize(impulse, 3, from, to, 1, fresh, out);
  EXPECT_THAT(std::vector<double>(out, out + 3), ElementsAre(1, 0.5, 0.5));
}

// A stable AR(2) process (its poles have modulus sqrt(0.6)). The factor 1000 keeps each analysed
// window's RMS well above the 100 the tests check.
std::vector<double> Ar2Signal(int n) {
  std::vector<double> noise(n);
  ArTool::GaussianNoise(n, noise.data());
  std::vector<double> x(n);
  for (int t = 0; t < n; ++t) {
    x[t] = 1000 * noise[t] + (t > 0 ? 1.2 * x[t - 1] : 0) -
           (t > 1 ? 0.6 * x[t - 2] : 0);
  }
  return x;
}

TEST(ArToolTest, AnalyzeLpcSkipsMarksNearTheEnds) {
  const std::vector<double> signal = Ar2Signal(2000);
  // Window 400, h = 200: marks 198 and 1800 leave the signal, 199 does not.
  const int marks[] = {198, 199, 1000, 1800};
  const int order = 4;
  std::vector<double> lpc(4 * (order + 1), 7.0);
  std::vector<double> reflection(4 * order, 7.0);
  double rms[4] = {-1, -1, -1, -1};
  EXPECT_FALSE(ArTool::AnalyzeLpc(signal.data(), marks, 2000, 400, order, 4,
                                  lpc.data(), rms, reflection.data()));
  // Skipped marks still receive the fallback rows. The rms slot of a skipped mark stays at its
  // initial -1.
  for (int i : {0, 3}) {
    EXPECT_EQ(rms[i], -1);
    EXPECT_THAT(std::vector<double>(lpc.begin() + i * 5, lpc.begin() + i * 5 + 5),
                ElementsAre(1, 0, 0, 0, 0));
    EXPECT_THAT(std::vector<double>(reflection.begin() + i * 4,
                                    reflection.begin() + i * 4 + 4),
                ElementsAre(0, 0, 0, 0));
  }
  // Rows of analysed marks must agree between the two forms, and every reflection coefficient has
  // magnitude below 1.
  for (int i : {1, 2}) {
    EXPECT_GT(rms[i], 100);
    double from_k[5];
    ArTool::ReflectionToLpc(&reflection[i * 4], order, from_k);
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(from_k[j], lpc[i * 5 + j], 1e-9);
    for (int j = 0; j < 4; ++j) EXPECT_LT(std::fabs(reflection[i * 4 + j]), 1);
  }
  // Without the optional outputs.
  double rms_only[1] = {0};
  // A single mark with null LPC and reflection outputs succeeds, and its RMS equals the one from
  // the full call.
  EXPECT_TRUE(ArTool::AnalyzeLpc(signal.data(), marks + 2, 2000, 400, order,
                                 1, nullptr, rms_only, nullptr));
  EXPECT_DOUBLE_EQ(rms_only[0], rms[2]);
}

TEST(ArToolTest, SynthesizeNoiseMeetsTargetsAndChecksLength) {
  const int marks[] = {100, 260, 420, 580};
  const int order = 2;
  const double reflection[] = {-0.5, 0.2, -0.6, 0.2, -0.5, 0.3, -0.4, 0.1};
  const double target[] = {100, 200, 200, 50};
  std::vector<double> out;
  // The mark span is 580 - 100 + 1 = 481 samples. A request of 482 fails and yields 482 zeros, and
  // so does a request with mark_count 0.
  EXPECT_FALSE(ArTool::SynthesizeNoise(482, marks, reflection, target, 16000,
                                       order, 4, &out));
  EXPECT_EQ(out, std::vector<double>(482, 0.0));
  EXPECT_FALSE(ArTool::SynthesizeNoise(3, marks, reflection, target, 16000,
                                       order, 0, &out));
  EXPECT_EQ(out, std::vector<double>(3, 0.0));
  ASSERT_TRUE(ArTool::SynthesizeNoise(481, marks, reflection, target, 16000,
                                      order, 4, &out));
  ASSERT_EQ(out.size(), 481u);
  std::vector<double> again;
  ArTool::SynthesizeNoise(481, marks, reflection, target, 16000, order, 4,
                          &again);
  EXPECT_EQ(out, again);
  // The middle segment sits between two marks with target 200.
  EXPECT_NEAR(ArTool::Rms(out.data() + 200, 100), 200, 60);
}

// Cosines at every multiple of f0 below Nyquist, each with amplitude 1000 e^(-h/10) and phase h.
std::vector<float> Harmonics(int n, float f0, float rate) {
  std::vector<float> wave(n, 0.0f);
  for (int h = 1; h * f0 < rate / 2; ++h) {
    const double amplitude = 1000 * std::exp(-h / 10.0);
    for (int t = 0; t < n; ++t) {
      wave[t] += amplitude * std::cos(2 * M_PI * h * f0 * t / rate + h);
    }
  }
  return wave;
}

TEST(ArToolTest, AnalyzeFrameFollowsTheHarmonics) {
  const float rate = 16000;
  const std::vector<float> wave = Harmonics(3000, 200, rate);
  for (int n : {257, 1024}) {
    SCOPED_TRACE(n);
    std::vector<float> envelope;
    float energy = 0;
    // A period of 80 at 16000 Hz gives the 200 Hz fundamental of the wave. Frames of 257 and 1024
    // samples select N = 1024 and N = 2048, hence 512 and 1024 bins.
    ASSERT_TRUE(ArTool::AnalyzeFrame(wave, 500, 500 + n - 1, 80, rate,
                                     &energy, &envelope));
    const int bins = n == 257 ? 512 : 1024;
    ASSERT_EQ(envelope.size(), static_cast<size_t>(bins));
    EXPECT_GT(energy, 0);
    for (int h = 1; h * 200 < 7000; ++h) {
      // The bin of frequency f is f * N / rate with N = 2 * bins. For h = 1 at 512 bins this is
      // 200 * 1024 / 16000 = 12.8, rounded to 13.
      const int bin = static_cast<int>(std::lround(h * 200 * 2.0 * bins / rate));
      // The envelope must lie within 0.3 of the log of a quarter of the harmonic's amplitude.
      EXPECT_NEAR(envelope[bin], std::log(1000 * std::exp(-h / 10.0) / 4), 0.3)
          << h;
    }
  }
}

TEST(ArToolTest, AnalyzeFrameRefusals) {
  const std::vector<float> wave = Harmonics(3000, 200, 16000);
  std::vector<float> envelope = {42};
  float energy = -1;
  ScopedLogCapture log(kLogLevelDebug);
  // Each refusal below is matched in order by one logged message. A frame of 256 samples asks for
  // the unsupported 512-point size. The expected harmonic count is half the period in both
  // messages (80 gives 40, 8000 gives 4000).
  EXPECT_FALSE(ArTool::AnalyzeFrame(wave, 10, 9, 80, 16000, &energy,
                                    &envelope));
  EXPECT_FALSE(ArTool::AnalyzeFrame(wave, 2990, 3000, 80, 16000, &energy,
                                    &envelope));
  EXPECT_FALSE(ArTool::AnalyzeFrame(wave, -1, 300, 80, 16000, &energy,
                                    &envelope));
  EXPECT_FALSE(ArTool::AnalyzeFrame(wave, 0, 255, 80, 16000, &energy,
                                    &envelope));
  EXPECT_GT(energy, 0);  // written before the size check
  const std::vector<float> silence(3000, 0.0f);
  EXPECT_FALSE(ArTool::AnalyzeFrame(silence, 0, 499, 80, 16000, &energy,
                                    &envelope));
  // A fundamental far below one bin must not hang the peak scan.
  EXPECT_FALSE(ArTool::AnalyzeFrame(wave, 0, 499, 8000, 16000, &energy,
                                    &envelope));
  // After six refusals the envelope still holds its original single value.
  EXPECT_THAT(envelope, ElementsAre(42));
  EXPECT_THAT(
      log.Texts(kLogLevelDebug),
      ElementsAre(HasSubstr("Bad frame size (= 0)"),
                  HasSubstr("speech frame exceeds wave size (first sample = "
                            "2990, last_sample = 3000)"),
                  HasSubstr("speech frame exceeds wave size (first sample = "
                            "-1, last_sample = 300)"),
                  HasSubstr("fft size 512 is not supported"),
                  HasSubstr("found too few quasi-harmonics (expected 40, "
                            "found 0)"),
                  HasSubstr("found too few quasi-harmonics (expected 4000, "
                            "found 2)")));
}

TEST(ArToolTest, NextPowerOfTwo) {
  EXPECT_EQ(ArTool::NextPowerOfTwo(0), 1u);
  EXPECT_EQ(ArTool::NextPowerOfTwo(1), 1u);
  EXPECT_EQ(ArTool::NextPowerOfTwo(257), 512u);
  EXPECT_EQ(ArTool::NextPowerOfTwo(514), 1024u);
  EXPECT_EQ(ArTool::NextPowerOfTwo(1024), 1024u);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
