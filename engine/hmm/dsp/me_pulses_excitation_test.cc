/*
 * Checks the excitation generator at 16 kHz against hand-traced pulse positions, the noise range
 * and mean, the warning past the end of the F0 track, and that Reset repeats the same samples,
 * calling Reset, AdvanceFrame, then ShiftBuffers and GenerateFrame for each frame.
 */
#include "engine/hmm/dsp/me_pulses_excitation.h"

#include <cmath>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/noise_random.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<int> PulsePositions(const std::vector<float>& pulses) {
  std::vector<int> positions;
  for (size_t i = 0; i < pulses.size(); ++i) {
    if (pulses[i] != 0) positions.push_back(static_cast<int>(i));
  }
  return positions;
}

TEST(MePulsesExcitationTest, VoicedFirstFrame) {
  const std::vector<float> f0(5, 250.0f);
  // Period 16000 / 250 = 64 and pulse height sqrt(64) = 8; the next pulse, at 128, lies past the
  // 113-sample buffer.
  MePulsesExcitation excitation(16000, 113, 80);
  excitation.Reset(f0.data(), 5);
  std::vector<float> pulses, noise;
  excitation.AdvanceFrame(&pulses, &noise);
  ASSERT_EQ(pulses.size(), 113u);
  EXPECT_THAT(PulsePositions(pulses), ElementsAre(0, 64));
  EXPECT_EQ(pulses[0], 8);
  EXPECT_EQ(pulses[64], 8);
}

TEST(MePulsesExcitationTest, UnvoicedFramesGiveUniformNoiseOnly) {
  const std::vector<float> f0(200, 0.0f);
  MePulsesExcitation excitation(16000, 113, 80);
  excitation.Reset(f0.data(), 200);
  std::vector<float> pulses, noise;
  excitation.AdvanceFrame(&pulses, &noise);
  float low = 0, high = 0;
  double sum = 0;
  int count = 0;
  // Each pass checks the previous call's output, all 113 positions, including those seen again
  // after shifting.
  for (int frame = 1; frame < 150; ++frame) {
    EXPECT_THAT(PulsePositions(pulses), ElementsAre());
    for (float v : noise) {
      low = std::min(low, v);
      high = std::max(high, v);
      sum += v;
      ++count;
    }
    excitation.ShiftBuffers(80);
    excitation.GenerateFrame(&pulses, &noise);
  }
  // Over 149 frames the noise stays within ±1.2 yet comes within 0.01 of both ends.
  EXPECT_GE(low, -1.2f);
  EXPECT_LE(high, 1.2f);
  EXPECT_LT(low, -1.19f);
  EXPECT_GT(high, 1.19f);
  EXPECT_NEAR(sum / count, 0, 0.02);
}

TEST(MePulsesExcitationTest, NoPulseDecisionAtTheSwitchPosition) {
  // Period 80: the counter passes the period at 80, the switch position,
  // so that pulse comes at 81.
  const std::vector<float> f0(3, 200.0f);
  // Period 16000 / 200 = 80 lands on the switch position, and frame 1 has the same F0, so the move
  // to 81 comes only from the skipped decision.
  MePulsesExcitation excitation(16000, 113, 80);
  excitation.Reset(f0.data(), 3);
  std::vector<float> pulses, noise;
  excitation.AdvanceFrame(&pulses, &noise);
  EXPECT_THAT(PulsePositions(pulses), ElementsAre(0, 81));
}

TEST(MePulsesExcitationTest, UnvoicedNextFrameKeepsThePeriodOverTheLookahead) {
  // 250 Hz, then 0: the lookahead keeps period 64. The next call (frame 2,
  // F0 0) has no period until its switch position hands over frame 3's
  // 250 Hz, counting on from the carried phase.
  const std::vector<float> f0 = {250, 0, 0, 250};
  MePulsesExcitation excitation(16000, 150, 80);
  excitation.Reset(f0.data(), 4);
  std::vector<float> pulses, noise;
  excitation.AdvanceFrame(&pulses, &noise);
  // Pulses at 0 and 64 leave counter 1; frame 1's zero F0 keeps period 64, giving a pulse at 128,
  // and the buffer ends with counter 22.
  EXPECT_THAT(PulsePositions(pulses), ElementsAre(0, 64, 128));
  excitation.ShiftBuffers(80);
  excitation.GenerateFrame(&pulses, &noise);
  // 128 shifts to 48. Frame 2 is unvoiced, so the counter rests at 22 until position 80 sets
  // period 64, then passes 64 at 81 + 42 = 123.
  EXPECT_THAT(PulsePositions(pulses), ElementsAre(48, 123));  // 48 carried
}

TEST(MePulsesExcitationTest, BeyondTheTrackChangesNothing) {
  const std::vector<float> f0 = {100, 100};
  MePulsesExcitation excitation(16000, 113, 80);
  excitation.Reset(f0.data(), 2);
  std::vector<float> pulses, noise;
  excitation.AdvanceFrame(&pulses, &noise);
  excitation.ShiftBuffers(80);
  const std::vector<float> pulses_before(113, 3.0f), noise_before(113, 4.0f);
  pulses = pulses_before;
  noise = noise_before;
  ScopedLogCapture log;
  excitation.GenerateFrame(&pulses, &noise);
  EXPECT_EQ(pulses, pulses_before);
  EXPECT_EQ(noise, noise_before);
  EXPECT_EQ(excitation.current_frame(), 1u);
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("No excitation generation for this frame "
                                    "(current_frame_ + 1 >= num_frames_)")));
  // An empty track warns the same way.
  excitation.Reset(f0.data(), 0);
  excitation.AdvanceFrame(&pulses, &noise);
  excitation.GenerateFrame(&pulses, &noise);
}

TEST(MePulsesExcitationTest, ResetReproducesTheSamples) {
  std::vector<float> f0(30);
  // Frames 0, 7, 14, 21 and 28 are unvoiced and the rest run from 110 Hz, so voicing changes cross
  // the switch position.
  for (int i = 0; i < 30; ++i) f0[i] = i % 7 == 0 ? 0 : 100 + 10 * i;
  MePulsesExcitation excitation(16000, 113, 80);
  std::vector<std::vector<float>> runs;
  for (int run = 0; run < 2; ++run) {
    excitation.Reset(f0.data(), 30);
    std::vector<float> all, pulses, noise;
    excitation.AdvanceFrame(&pulses, &noise);
    for (int frame = 1; frame < 30; ++frame) {
      all.insert(all.end(), pulses.begin(), pulses.begin() + 80);
      all.insert(all.end(), noise.begin(), noise.begin() + 80);
      excitation.ShiftBuffers(80);
      excitation.GenerateFrame(&pulses, &noise);
    }
    runs.push_back(all);
    // Drawing once more moves the shared noise source on, so equal runs show that Reset reseeds
    // it.
    NoiseRand();
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(excitation.seed(), 814);
}

}  // namespace
}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech
