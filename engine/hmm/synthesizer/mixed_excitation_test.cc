/*
 * Tests the two mixed-excitation generators on synthetic parameter sets and voices from the test
 * helpers. For the cosine-embedded one, the tests check which sample rates it accepts and how many
 * bands it uses. They also check that pure noise reproduces a separately run cosine generator's
 * noise delayed by 16 samples, and that frames past the data are refused with zeros. For the
 * aperiodic one, they check how the aperiodicity type is chosen and that bad rows or a failed
 * initialization give zero output.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/dsp/ap_converter.h"
#include "engine/hmm/dsp/cosine_excitation_generator.h"
#include "engine/hmm/synthesizer/aperiodic_mixed_excitation.h"
#include "engine/hmm/synthesizer/cosine_embedded_mixed_excitation.h"
#include "engine/hmm/synthesizer/test_utterance.h"
#include "engine/hmm/synthesizer_common/testing/excitation_frames.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::HasSubstr;
using testing_excitation::Render;
using testing_utterance::MakeSet;
using testing_utterance::Voice;

// Accepted rates with their band counts come first, then every rate the helper lists as refused
// with its messages; a band count of 0 marks a refused rate.
TEST(CosineEmbeddedMixedExcitationTest, RatesAndTheirMessages) {
  struct Case {
    int rate;
    int bands;
    std::vector<std::string> messages;
  };
  std::vector<Case> cases = {{16000, 5, {}}, {22050, 7, {}}};
  for (const auto& refused : testing_excitation::EmbeddedRefusedRates()) {
    cases.push_back({refused.rate, 0, refused.messages});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ScopedLogCapture log;
    CosineEmbeddedMixedExcitation excitation;
    // Initialize must succeed exactly for the rates that have a band count.
    EXPECT_EQ(excitation.Initialize(Voice(10, c.rate, 80)), c.bands > 0);
    std::vector<std::string> errors = log.Texts(kLogLevelError);
    // The count must match the expected messages, so an extra error fails the case too.
    ASSERT_EQ(errors.size(), c.messages.size());
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr(c.messages[i]));
    }
    if (c.bands == 0) {
      ParameterGeneratorSet set;
      MakeSet(3, 80, 5, 1, &set);
      // The buffer is prefilled with 7 so the test can see that a refused frame overwrites it with
      // zeros.
      std::vector<float> out(80, 7.0f);
      // Drops the initialization errors, so only the frame's own error is checked.
      log.Clear();
      EXPECT_FALSE(excitation.GenerateFirstFrame(set, out.data()));
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ::testing::ElementsAre(HasSubstr(
                      "Embedded excitation has not been initialized or no "
                      "utterance set")));
      for (float v : out) ASSERT_EQ(v, 0.0f);
    } else {
      EXPECT_EQ(excitation.core()->num_bands(), c.bands);
    }
  }
}

TEST(CosineEmbeddedMixedExcitationTest, PureNoiseIsTheNoiseSignalLate16) {
  const int kFrames = 5, kPeriod = 110;
  ParameterGeneratorSet set;
  MakeSet(kFrames, kPeriod, 7, 1, &set);
  for (int t = 0; t < kFrames; ++t) {
    // With every band at 0 the filter becomes all noise: no periodic taps and a single unit noise
    // tap at index 16. That makes the output the noise delayed by 16 samples.
    for (int b = 0; b < 7; ++b) set.ap.output[t * 7 + b] = 0;  // gains 1
  }
  std::vector<float> runs[2];
  for (auto& run : runs) {
    CosineEmbeddedMixedExcitation excitation;
    ASSERT_TRUE(excitation.Initialize(Voice(10, 22050, kPeriod)));
    run = Render(&excitation, set, kFrames, kPeriod);
    for (int k = 0; k < kBandFilterHalf; ++k) {
      EXPECT_NEAR(excitation.core()->periodic_taps()[k], 0, 1e-6);
      EXPECT_NEAR(excitation.core()->noise_taps()[k], k == 16 ? 1 : 0, 1e-6);
    }
  }
  // Two utterances, the same noise.
  EXPECT_EQ(runs[0], runs[1]);

  // An independent cosine generator over the same F0 gives the reference noise; its buffers are
  // kPeriod + 33 = 143 samples long with a 110-sample period.
  hmm::CosineExcitationGenerator generator(22050, kPeriod + 33, kPeriod);
  generator.Start(set.f0.data(), kFrames);
  std::vector<float> pulse(kPeriod + 33), noise(kPeriod + 33), signal;
  for (int f = 0; f < kFrames; ++f) {
    if (f == 0) {
      generator.GenerateFirstFrame(pulse.data(), noise.data());
    } else {
      generator.GenerateFrame(pulse.data(), noise.data());
    }
    // Only the first kPeriod samples of each buffer are kept before shifting by kPeriod, so signal
    // is the continuous noise stream of 5 × 110 = 550 samples.
    signal.insert(signal.end(), noise.begin(), noise.begin() + kPeriod);
    generator.Shift(kPeriod);
  }
  double energy = 0;
  for (int n = 0; n < kFrames * kPeriod; ++n) {
    // The first 16 output samples are zero until the unit tap at 16 reaches input; after that,
    // each sample equals the noise 16 samples earlier.
    ASSERT_NEAR(runs[0][n], n < 16 ? 0.0f : signal[n - 16], 1e-5) << n;
    energy += runs[0][n] * runs[0][n];
  }
  // Rules out a pass where both sides are silent.
  EXPECT_GT(energy, 1.0);
}

TEST(CosineEmbeddedMixedExcitationTest, MixedFramesAreFiniteAndCounted) {
  ParameterGeneratorSet set;
  MakeSet(6, 80, 5, 1, &set);
  CosineEmbeddedMixedExcitation excitation;
  ASSERT_TRUE(excitation.Initialize(Voice(10, 16000, 80)));
  std::vector<float> out = Render(&excitation, set, 6, 80);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  // One count per rendered frame, so 6 frames give 6.
  EXPECT_EQ(excitation.frame_counter(), 6);
  // Past the stream's rows no frame is made.
  std::vector<float> frame(80, 1.0f);
  ScopedLogCapture log;
  // The set has only 6 rows, so a seventh frame fails and zeroes the buffer that was prefilled
  // with 1.
  EXPECT_FALSE(excitation.GenerateFrame(set, frame.data()));
  for (float v : frame) ASSERT_EQ(v, 0.0f);
}

TEST(AperiodicMixedExcitationTest, ApTypeChoice) {
  ParameterGeneratorSet set;
  SynthesisControlParams control;
  // Default controls with a band-width AP stream give band dB values.
  EXPECT_EQ(AperiodicMixedExcitation::ApType(control, set), dsp::me::kBandDb);
  control.use_linear_ap = true;
  EXPECT_EQ(AperiodicMixedExcitation::ApType(control, set),
            dsp::me::kBandLinear);
  // A 512-wide row is read as a bin spectrum, and the bin choice wins over use_linear_ap in both
  // settings.
  set.fourth.static_dimension = 512;  // an aperiodicity spectrum
  EXPECT_EQ(AperiodicMixedExcitation::ApType(control, set), dsp::me::kBinDb);
  control.use_linear_ap = false;
  EXPECT_EQ(AperiodicMixedExcitation::ApType(control, set), dsp::me::kBinDb);
}

TEST(AperiodicMixedExcitationTest, FramesFromBandAperiodicities) {
  const int kFrames = 8;
  ParameterGeneratorSet set;
  MakeSet(kFrames, 80, 5, 0, &set);
  SynthesisControlParams control;
  AperiodicMixedExcitation excitation;
  ASSERT_TRUE(excitation.Initialize(Voice(6, 16000, 80)));
  std::vector<float> out(80);
  double energy = 0;
  // The first frame must go through GenerateFirstFrame and every later one through GenerateFrame.
  for (int f = 0; f < kFrames; ++f) {
    EXPECT_TRUE(f == 0 ? excitation.GenerateFirstFrame(control, set,
                                                       out.data(), false)
                       : excitation.GenerateFrame(control, set, out.data(),
                                                  false));
    for (float v : out) {
      ASSERT_TRUE(std::isfinite(v));
      energy += v * v;
    }
  }
  // Nonzero energy rules out a generator that only wrote zeros.
  EXPECT_GT(energy, 0);
  EXPECT_EQ(excitation.frame_counter(), kFrames);

  // Rows narrower than the bands are refused with zeros.
  set.ap.static_dimension = 3;
  out.assign(80, 1.0f);
  EXPECT_FALSE(excitation.GenerateFrame(control, set, out.data(), false));
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(AperiodicMixedExcitationTest, FailedGeneratorGivesZeros) {
  ScopedLogCapture log;
  AperiodicMixedExcitation excitation;
  // 48000 Hz is refused, and the mixed-excitation message is the last error.
  EXPECT_FALSE(excitation.Initialize(Voice(6, 48000, 80)));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to initialize mixed excitation"));
  ParameterGeneratorSet set;
  MakeSet(2, 80, 5, 0, &set);
  std::vector<float> out(80, 1.0f);
  // After a failed Initialize, a frame still replaces the buffer's 1s with zeros.
  EXPECT_FALSE(excitation.GenerateFirstFrame(SynthesisControlParams(), set,
                                             out.data(), false));
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
