/*
 * Checks the excitation generators against direct formulas and fixed traces. The tests cover
 * harmonic counts and gains, a constant-F0 pulse train against an explicit sine sum and its
 * periodicity, buffer shifting, and how many frames a track yields. They also cover reproducible
 * noise after restarts, the streaming F0 history, the interpolation segment and the accuracy of
 * both cosine tables. Stream plays the owner's frame cycle so the tests see the emitted samples.
 */
#include "engine/hmm/dsp/cosine_excitation_generator.h"

#include <cmath>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/noise_random.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint32_t kPeriod = 80;
// 33 samples are carried per frame, the size owners use.
constexpr uint32_t kSize = kPeriod + 33;

// The emitted stream: frame_period new samples per frame.
std::vector<float> Stream(CosineExcitationGenerator* generator, int frames,
                          std::vector<float>* noise_stream) {
  std::vector<float> pulse(kSize), noise(kSize), stream;
  generator->GenerateFirstFrame(pulse.data(), noise.data());
  for (int f = 0; f < frames; ++f) {
    // Only the first kPeriod samples of each frame are final; the rest are carried into the next
    // frame after Shift.
    stream.insert(stream.end(), pulse.begin(), pulse.begin() + kPeriod);
    if (noise_stream) {
      noise_stream->insert(noise_stream->end(), noise.begin(),
                           noise.begin() + kPeriod);
    }
    generator->Shift(kPeriod);
    // The return value is ignored, so frames past the end of the track are still generated.
    generator->GenerateFrame(pulse.data(), noise.data());
  }
  return stream;
}

TEST(CosineExcitationGeneratorTest, HarmonicsAndGain) {
  CosineExcitationGenerator generator(16000, kSize, kPeriod);
  // Reset sets max_harmonics_, which the low-F0 branch reads.
  generator.Reset(1);
  float k, g;
  generator.HarmonicsAndGain(100, &k, &g);
  // 16000 / 2 / 100 = 80 harmonics.
  EXPECT_EQ(k, 80);
  EXPECT_FLOAT_EQ(g, 1 / std::sqrt(80.0f));
  generator.HarmonicsAndGain(30, &k, &g);
  // 30 Hz is at most 40, so the count is floor(8000 / 150) = 53 and the gain is sqrt(2 * 30 /
  // 16000).
  EXPECT_EQ(k, 53);
  EXPECT_FLOAT_EQ(g, std::sqrt(60.0f / 16000));
  generator.HarmonicsAndGain(0, &k, &g);
  // A zero F0 gives zero gain, which silences the pulse.
  EXPECT_EQ(g, 0);
}

TEST(CosineExcitationGeneratorTest, ConstantF0RepeatsEveryPeriod) {
  const std::vector<float> f0(30, 100.0f);
  CosineExcitationGenerator generator(16000, kSize, kPeriod);
  generator.Start(f0.data(), 30);
  const std::vector<float> stream = Stream(&generator, 25, nullptr);
  // g times the sum of sin(m phase), m = 1 .. 80, against the table form.
  double error = 0, peak = 0;
  for (size_t i = 0; i < stream.size(); ++i) {
    // The phase uses i + 1 because the generator advances the phase before evaluating each sample.
    const double phase = 2 * M_PI * 100 * (i + 1) / 16000;
    double sum = 0;
    for (int m = 1; m <= 80; ++m) sum += std::sin(m * phase);
    const double want = sum / std::sqrt(80.0);
    // Samples where sin(phase / 2) is small are skipped: there the generator either zeroes the
    // pulse or divides by a near-zero table value.
    if (std::fabs(std::sin(phase / 2)) > 0.05) {
      error = std::max(error, std::fabs(stream[i] - want));
    }
    peak = std::max(peak, std::fabs(want));
  }
  // The coarse table's truncation limits agreement to a few percent of the peak.
  EXPECT_LT(error, 0.03 * peak);
  double correlation = 0, power = 0;
  // 160 samples is one period of 100 Hz at 16000 Hz, so a periodic stream correlates almost fully
  // with itself shifted by that amount.
  for (size_t i = 0; i + 160 < stream.size(); ++i) {
    correlation += stream[i] * stream[i + 160];
    power += stream[i] * stream[i];
  }
  EXPECT_GT(correlation / power, 0.99);
}

TEST(CosineExcitationGeneratorTest, Shift) {
  const std::vector<float> f0(4, 120.0f);
  CosineExcitationGenerator generator(16000, kSize, kPeriod);
  generator.Start(f0.data(), 4);
  std::vector<float> pulse(kSize), noise(kSize);
  generator.GenerateFirstFrame(pulse.data(), noise.data());
  // The output ramps 0 .. 112 so shifted positions can be read off directly.
  for (uint32_t i = 0; i < kSize; ++i) generator.output()[i] = i;
  const std::vector<float> before_pulse = generator.pulse();
  generator.Shift(0);
  EXPECT_EQ(generator.pulse(), before_pulse);
  EXPECT_EQ(generator.output()[5], 5);
  // Shift(100) on 113 samples keeps 13: positions 0 .. 12 hold 100 .. 112 and the rest is zero.
  generator.Shift(100);
  EXPECT_EQ(generator.output()[0], 100);
  EXPECT_EQ(generator.output()[12], 112);
  EXPECT_EQ(generator.output()[13], 0);
  EXPECT_EQ(generator.pulse()[0], before_pulse[100]);
  // A shift of the full size zeroes all three buffers.
  generator.Shift(kSize);
  EXPECT_EQ(generator.output(), std::vector<float>(kSize, 0.0f));
  EXPECT_EQ(generator.pulse(), std::vector<float>(kSize, 0.0f));
  EXPECT_EQ(generator.noise(), std::vector<float>(kSize, 0.0f));
}

TEST(CosineExcitationGeneratorTest, FramesRunToTheEndOfTheTrack) {
  const std::vector<float> f0(5, 150.0f);
  CosineExcitationGenerator generator(16000, kSize, kPeriod);
  generator.Start(f0.data(), 5);
  std::vector<float> pulse(kSize), noise(kSize);
  generator.GenerateFirstFrame(pulse.data(), noise.data());
  int frames = 1;
  while (generator.GenerateFrame(pulse.data(), noise.data())) {
    ++frames;
    ASSERT_LT(frames, 10);
  }
  // Five values give the first frame plus three true results.
  EXPECT_EQ(frames, 4);
}

TEST(CosineExcitationGeneratorTest, RestartAndNoiseSharing) {
  std::vector<float> f0(40);
  // The first ten frames have F0 0 and hence zero pulse gain; after that F0 rises from 120 Hz by 4
  // Hz per frame.
  for (int i = 0; i < 40; ++i) f0[i] = i < 10 ? 0 : 80 + 4 * i;
  CosineExcitationGenerator generator(16000, kSize, kPeriod);
  generator.Start(f0.data(), 40);
  std::vector<float> noise1, noise2, noise3;
  const std::vector<float> first = Stream(&generator, 35, &noise1);
  // Start reseeds the noise and resets the phase, so the second run repeats the first exactly.
  generator.Start(f0.data(), 40);
  EXPECT_EQ(Stream(&generator, 35, &noise2), first);
  EXPECT_EQ(noise2, noise1);
  // Two generators started one after the other share the noise source.
  CosineExcitationGenerator a(16000, kSize, kPeriod);
  CosineExcitationGenerator b(16000, kSize, kPeriod);
  a.Start(f0.data(), 40);
  b.Start(f0.data(), 40);
  std::vector<float> pa(kSize), na(kSize), pb(kSize), nb(kSize);
  a.GenerateFirstFrame(pa.data(), na.data());
  b.GenerateFirstFrame(pb.data(), nb.data());
  EXPECT_NE(na, nb);  // b drew after a
  // Restarting each generator just before its first frame gives both the same noise draws.
  a.Start(f0.data(), 40);
  a.GenerateFirstFrame(pa.data(), na.data());
  b.Start(f0.data(), 40);
  b.GenerateFirstFrame(pb.data(), nb.data());
  EXPECT_EQ(na, nb);
}

TEST(StreamingCosineExcitationGeneratorTest, PushF0) {
  StreamingCosineExcitationGenerator generator(16000, kSize, kPeriod);
  generator.Start(10);
  // (113 + 79) / 80 + 2 = 4 history values.
  ASSERT_EQ(generator.f0_history().size(), 4u);
  for (float v : {1, 2, 3, 4}) generator.PushF0(v);
  EXPECT_THAT(generator.f0_history(), ElementsAre(1, 2, 3, 4));
  generator.PushF0(5);
  // The oldest value drops out as 5 is appended.
  EXPECT_THAT(generator.f0_history(), ElementsAre(2, 3, 4, 5));
  // Each push rebuilds the interpolation, so index is 0 and ready is false.
  EXPECT_EQ(generator.f0().count, 4u);
  EXPECT_EQ(generator.f0().index, 0u);
  EXPECT_FALSE(generator.f0().ready);
}

TEST(StreamingCosineExcitationGeneratorTest, RunsItsFramesAndStartsLikeTheWholeTrackGenerator) {
  // Streaming F0s one frame at a time follows the same pulse train as long
  // as the history holds the frames the whole-track generator reads.
  const std::vector<float> f0(12, 110.0f);
  StreamingCosineExcitationGenerator streaming(16000, kSize, kPeriod);
  streaming.Start(12);
  for (int i = 0; i < 4; ++i) streaming.PushF0(f0[i]);
  CosineExcitationGenerator whole(16000, kSize, kPeriod);
  std::vector<float> p1(kSize), n1(kSize), p2(kSize), n2(kSize);
  streaming.GenerateFirstFrame(p1.data(), n1.data());
  int frames = 1;
  while (streaming.GenerateFrame(p1.data(), n1.data())) {
    streaming.PushF0(110);
    ++frames;
    ASSERT_LT(frames, 20);
  }
  // Twelve frames give the first frame plus ten true results, until frame_index reaches 11.
  EXPECT_EQ(frames, 11);
  whole.Start(f0.data(), 12);
  whole.GenerateFirstFrame(p2.data(), n2.data());
  streaming.Start(12);
  for (int i = 0; i < 4; ++i) streaming.PushF0(f0[i]);
  streaming.GenerateFirstFrame(p1.data(), n1.data());
  // Both first frames interpolate between F0 values of 110 and use the same reseeded noise, so the
  // pulses match exactly.
  EXPECT_EQ(p1, p2);
}

TEST(IncrementalLinearInterpolationTest, Values) {
  const float values[] = {100, 200, 150};
  IncrementalLinearInterpolation line;
  ScopedLogCapture log;
  // Before any Interpolate, divisions is 0, so Value logs and returns 0.
  EXPECT_EQ(line.Value(3), 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Number of divisions is zero. You need to "
                                    "Interpolate first")));
  line.values = values;
  line.count = 3;
  line.Interpolate(4);
  EXPECT_TRUE(line.ready);
  EXPECT_EQ(line.Value(0), 100);
  // 100 + 100 * 1 / 4 = 125.
  EXPECT_EQ(line.Value(1), 125);
  line.index = 2;
  line.Interpolate(8);  // no successor: unchanged
  EXPECT_EQ(line.divisions, 4u);
  // The old step and divisions remain: 150 + 100 * 2 / 4 = 200.
  EXPECT_EQ(line.Value(2), 200);
}

TEST(IncrementalLinearInterpolationDeathTest, IndexPastTheValuesIsFatal) {
  const float values[] = {1, 2};
  IncrementalLinearInterpolation line;
  line.values = values;
  line.count = 2;
  line.Interpolate(3);
  // An index equal to count is past the values.
  line.index = 2;
  // The message goes to the engine logger (standard output).
  EXPECT_DEATH(line.Value(0), "");
}

TEST(CosineTableTest, Lookups) {
  const CosineTable coarse;
  const InterpolatedCosineTable fine;
  // The range covers about a turn either side of zero, exercising the masking of negative phases.
  for (float x = -7; x < 7; x += 0.01f) {
    // Truncating to 1/256 of a turn can be off by up to about 2 pi / 256, roughly 0.025.
    EXPECT_NEAR(coarse(x), std::cos(x), 0.025) << x;
    EXPECT_NEAR(fine(x), std::cos(x), 0.0013) << x;
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
