#include "engine/hmm/synthesizer_common/pulse_noise_excitation.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

#include "engine/hmm/synthesizer_common/sptk_excite_reference.inc"

PulseNoiseExcitation Make(int rate = 16000, int frame_period = 80) {
  hmm::MlsaVocoderParams params;
  params.sample_rate = rate;
  params.frame_period = frame_period;
  PulseNoiseExcitation excitation;
  EXPECT_TRUE(excitation.Initialize(params));
  return excitation;
}

std::vector<float> Frame(PulseNoiseExcitation* excitation, float f0) {
  std::vector<float> out(excitation->frame_period(), -99.0f);
  excitation->GenerateFrame(f0, out.data());
  return out;
}

TEST(PulseNoiseExcitationTest, VoicedStartsWithPulseAndNoiseDelaysPulses) {
  PulseNoiseExcitation excitation = Make();
  std::vector<float> first = Frame(&excitation, 160);  // period 100
  EXPECT_FLOAT_EQ(first[0], 10.0f);
  for (int i = 1; i < 80; ++i) EXPECT_EQ(first[i], 0.0f) << i;

  Frame(&excitation, 0);
  // Still noise: the period of the first voiced frame after unvoiced is 0.
  std::vector<float> noise = Frame(&excitation, 200);
  int nonzero = 0;
  for (float v : noise) nonzero += v != 0 && v != std::sqrt(80.0f);
  EXPECT_GT(nonzero, 70);
  std::vector<float> voiced = Frame(&excitation, 200);  // period 80
  for (int i = 0; i < 80; ++i) {
    // The phase starts at the period: pulses at 0 and 80 samples later.
    EXPECT_EQ(voiced[i], i == 0 || i == 79 ? std::sqrt(80.0f) : 0.0f) << i;
  }
}

TEST(PulseNoiseExcitationTest, PeriodFallsLinearlyOverTheFrame) {
  // Periods 100 then 80: over the second frame the period falls by 0.25 per
  // sample, so the second pulse comes where the accumulated phase reaches
  // the shrinking period.
  PulseNoiseExcitation excitation = Make();
  Frame(&excitation, 160);
  std::vector<float> second = Frame(&excitation, 200);
  float period = 100, phase = 80;  // the first pulse's phase, 79 on
  for (int i = 0; i < 80; ++i) {
    phase += 1;
    float expected = 0;
    if (phase >= period) {
      expected = std::sqrt(period);
      phase -= period;
    }
    EXPECT_FLOAT_EQ(second[i], expected) << i;
    period -= 0.25f;
  }
}

TEST(PulseNoiseExcitationTest, MSequenceStartsAtMinusOneAndStaysUnit) {
  PulseNoiseExcitation excitation = Make();
  excitation.set_gaussian(false);
  std::vector<float> out = Frame(&excitation, 0);
  EXPECT_EQ(out[0], -1.0f);
  for (float v : out) EXPECT_TRUE(v == 1.0f || v == -1.0f) << v;
}

TEST(PulseNoiseExcitationTest, NextFrameReadsTheContourInOrder) {
  PulseNoiseExcitation excitation = Make();
  ParameterGeneratorSet set;
  set.f0 = {0, 160};
  std::vector<float> out(80);
  excitation.NextFrame(set, out.data());
  excitation.NextFrame(set, out.data());  // still noise after unvoiced
  excitation.NextFrame(set, out.data());  // past the contour: unvoiced
  EXPECT_EQ(excitation.frame_counter(), 3u);
}

// Equal to the sptk package's excite on the same pitch periods.
TEST(PulseNoiseExcitationTest, MatchesRecordedSptkExcite) {
  for (bool gaussian : {false, true}) {
    SCOPED_TRACE(gaussian);
    PulseNoiseExcitation excitation = Make();
    excitation.set_gaussian(gaussian);
    const float* expected = gaussian ? kSptkExciteGaussian
                                     : kSptkExciteMSequence;
    int n = 0;
    for (float period : kSptkExcitePeriods) {
      std::vector<float> out = Frame(&excitation,
                                     period == 0 ? 0.0f : 16000 / period);
      for (float v : out) {
        ASSERT_NEAR(v, expected[n], 1e-5) << "sample " << n;
        ++n;
      }
    }
    EXPECT_EQ(n, 800);
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
