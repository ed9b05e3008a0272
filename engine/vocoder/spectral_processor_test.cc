/*
 * Checks SpectralProcessor at 16 kHz with 80-sample frames: unvoiced reshaping and random phases,
 * onset clearing over the first voiced frames, the frequency ramps, that a processed frame draws
 * no random numbers, and that a frame failing Sanity aborts. Each test gets a fresh processor,
 * whose constructor reseeds the noise source.
 */
#include "engine/vocoder/spectral_processor.h"

#include <vector>

#include "engine/dsp/core/noise_random.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Each;
using ::testing::FloatEq;

constexpr float kRate = 16000;
constexpr int kFrameSize = 80;

// A frame as the samplers leave it: frequencies in units per sample, every
// amplitude 1 and phase 100 unless changed, aperiodicities `aperiodicity`.
SpeechFrame SampledFrame(float f0, float aperiodicity) {
  SpeechFrame frame;
  frame.Initialize(kRate, 0, {}, {}, {}, f0);
  // Same scale as the processor's hz_to_units_, so the ramp knots line up with the harmonics in
  // Hz.
  for (float& f : frame.frequencies) f *= 512 / kRate;
  frame.amplitudes.assign(frame.num_sinusoids, 1);
  frame.phases.assign(frame.num_sinusoids, 100);
  frame.aperiodicities.assign(frame.num_sinusoids, aperiodicity);
  return frame;
}

class SpectralProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(processor_.Initialize(kRate, kFrameSize));
  }
  SpectralProcessor processor_;
};

TEST_F(SpectralProcessorTest, UnvoicedFollowsTheWeakestLowHarmonic) {
  SpeechFrame frame = SampledFrame(0, 0.5f);  // harmonics of 100 Hz
  const std::vector<float> head = {4, 1, 2, 8, 3};
  std::copy(head.begin(), head.end(), frame.amplitudes.begin());
  // An unvoiced frame gets run 0, below onset, so Process clears its aperiodicities.
  processor_.TrackVoicing(&frame);
  ASSERT_TRUE(processor_.Process(&frame));
  EXPECT_TRUE(frame.processed);
  // Scaled by 1 / 8 up to the 400 Hz peak, rising to 1 at 525 Hz.
  EXPECT_FLOAT_EQ(4.0f / 8, frame.amplitudes[0]);
  EXPECT_FLOAT_EQ(1.0f / 8, frame.amplitudes[1]);
  EXPECT_FLOAT_EQ(8.0f / 8, frame.amplitudes[3]);
  // The fifth harmonic, 500 Hz, lies 100 Hz into the 125 Hz between the peak and the 525 Hz
  // corner.
  EXPECT_NEAR(3 * (0.125f + 0.8f * 0.875f), frame.amplitudes[4], 1e-5);
  for (int i = 5; i < frame.num_sinusoids; ++i) {
    EXPECT_FLOAT_EQ(1, frame.amplitudes[i]);
  }
  EXPECT_THAT(frame.aperiodicities, Each(0.0f));
  float lowest = 0, highest = 0;
  for (float p : frame.phases) {
    EXPECT_GE(p, -256);
    EXPECT_LE(p, 256);
    lowest = std::min(lowest, p);
    highest = std::max(highest, p);
  }
  EXPECT_LT(lowest, -200);  // spread over the whole cycle
  EXPECT_GT(highest, 200);

  // Equal amplitudes give ratio 1, so the gain curve is flat.
  SpeechFrame flat = SampledFrame(0, 0.5f);
  ASSERT_TRUE(processor_.Process(&flat));
  EXPECT_THAT(flat.amplitudes, Each(FloatEq(1)));
}

TEST_F(SpectralProcessorTest, VoicingOnsetClearsAperiodicities) {
  for (int i = 1; i <= 4; ++i) {
    SpeechFrame frame = SampledFrame(200, 0.5f);
    processor_.TrackVoicing(&frame);
    // Onset is 320 samples, so runs 80, 160 and 240 are onset and the fourth frame, at 320, is
    // not.
    EXPECT_EQ(i * kFrameSize, frame.voiced_run);
    ASSERT_TRUE(processor_.Process(&frame));
    // Above 1 kHz the jittered phases moved; the onset frames lose every
    // aperiodicity, the fourth keeps them.
    EXPECT_NE(100, frame.phases.back());
    // The last harmonic lies above 5600 Hz, where the high ramp is 1; harmonic 11 at 2200 Hz lies
    // between both ramps and keeps 0.5.
    EXPECT_EQ(i < 4 ? 0.0f : 1.0f, frame.aperiodicities.back()) << i;
    EXPECT_EQ(i < 4 ? 0.0f : 0.5f, frame.aperiodicities[10]) << i;
  }
  SpeechFrame unvoiced = SampledFrame(0, 0);
  processor_.TrackVoicing(&unvoiced);
  EXPECT_EQ(0, unvoiced.voiced_run);
}

TEST_F(SpectralProcessorTest, SteadyStateRamps) {
  SpeechFrame frame = SampledFrame(125, 0.4f);  // 500, 875 and 6000 Hz
  frame.voiced_run = 400;
  ASSERT_TRUE(processor_.Process(&frame));
  const struct {
    int harmonic;
    float aperiodicity;
  } kCases[] = {{4, 0}, {6, 0}, {7, 0.2f}, {8, 0.4f}, {48, 1}, {64, 1}};
  for (const auto& c : kCases) {
    EXPECT_NEAR(c.aperiodicity, frame.aperiodicities[c.harmonic - 1], 1e-6)
        << c.harmonic;
  }
  // No aperiodicity, no jitter, though a number was still drawn.
  EXPECT_EQ(100, frame.phases[3]);
  EXPECT_NE(100, frame.phases[47]);
}

TEST_F(SpectralProcessorTest, ProcessedFrameIsLeftAlone) {
  SpeechFrame frame = SampledFrame(200, 0.5f);
  frame.voiced_run = 400;
  ASSERT_TRUE(processor_.Process(&frame));
  const SpeechFrame before = frame;
  // Reseeding and comparing the next draw shows the second Process drew nothing.
  NoiseSrand(5);
  const int expected = NoiseRand();
  NoiseSrand(5);
  ASSERT_TRUE(processor_.Process(&frame));
  EXPECT_EQ(expected, NoiseRand());
  EXPECT_EQ(before.phases, frame.phases);
  EXPECT_EQ(before.aperiodicities, frame.aperiodicities);
}

TEST_F(SpectralProcessorTest, BrokenFrameEndsTheProgram) {
  SpeechFrame frame = SampledFrame(200, 0.5f);
  // One phase short of the harmonic count makes Sanity fail.
  frame.phases.pop_back();
  EXPECT_DEATH(processor_.Process(&frame), "Check failed: frame->Sanity\\(\\)");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
