/*
 * Checks each compressor chain through Process: clipping for an unknown name and by default, the
 * linear curve's breakpoints and saturation, the interpolated thresholds, FastLog's accuracy, and
 * the adaptive path's steady state and its bit-exact pass-through below threshold. A low-shelf
 * equalizer test also lives here, checking only its settled gains for a constant and for an
 * alternating input.
 */
#include "engine/dsp/core/dynamic_range_compression.h"

#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/low_shelf_equalizer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;

TEST(DynamicRangeCompressionTest, UnknownNameOnlyClips) {
  DynamicRangeCompression compressor;
  ScopedLogCapture log;
  // Name matching is case-sensitive, so "Adaptive" is rejected and the compressor only clips.
  EXPECT_FALSE(compressor.Initialize("Adaptive", 1, 16000));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(testing::HasSubstr(
                  "dynamic range compression algorithm `Adaptive` is not "
                  "supported. no compression is used, just clipping")));
  EXPECT_EQ(compressor.Process(40000), 32767);
  EXPECT_EQ(compressor.Process(-40000), -32767);
  EXPECT_EQ(compressor.Process(1234.5f), 1234.5f);
}

TEST(DynamicRangeCompressionTest, NoneClipsAndLinearFollowsItsCurve) {
  DynamicRangeCompression compressor;
  // A default-constructed compressor clips symmetrically, so -32768 becomes -32767.
  EXPECT_EQ(compressor.Process(-32768), -32767);
  ASSERT_TRUE(compressor.Initialize("linear", 1, 16000));
  EXPECT_FLOAT_EQ(compressor.Process(16384), 16384);
  EXPECT_FLOAT_EQ(compressor.Process(-1000), -1000);
  EXPECT_FLOAT_EQ(compressor.Process(29490), 26214);
  // 47512 lies halfway between the curve points 29490 and 65534, so its output is halfway between
  // 26214 and 32767.
  EXPECT_FLOAT_EQ(compressor.Process(47512), (26214 + 32767) / 2.0f);
  EXPECT_FLOAT_EQ(compressor.Process(100000), 32767);
  EXPECT_FLOAT_EQ(compressor.Process(-100000), -32767);
}

TEST(DynamicRangeCompressionTest, ThresholdsByOutputGain) {
  const struct {
    float gain;
    float db;
  } cases[] = {{0.5f, -8}, {1, -8}, {2.5f, -8.25f}, {5, -10}, {7, -10}};
  for (const auto& c : cases) {
    DynamicRangeCompression compressor;
    ASSERT_TRUE(compressor.Initialize("adaptive", c.gain, 16000));
    EXPECT_FLOAT_EQ(compressor.threshold_db(), c.db) << c.gain;
  }
}

TEST(DynamicRangeCompressionTest, FastLogIsClose) {
  for (float a : {0.032767f, 1.0f, 2.0f, 3.0f, 1000.0f, 30000.0f}) {
    EXPECT_NEAR(DynamicRangeCompression::FastLog(a), std::log(a), 0.01) << a;
  }
  EXPECT_NEAR(DynamicRangeCompression::FastLog(1.0f), 0.0f, 1e-7);
}

TEST(DynamicRangeCompressionTest, AdaptiveSettlesAtASeventhOfTheExcess) {
  DynamicRangeCompression compressor;
  ASSERT_TRUE(compressor.Initialize("adaptive", 1, 16000));
  float y = 0;
  // One second at 16000 Hz is far longer than the time constants, so the envelope has settled at
  // its target.
  for (int i = 0; i < 16000; ++i) y = compressor.Process(30000);
  const float input_excess =
      DynamicRangeCompression::FastLog(30000) - compressor.threshold_nepers();
  ASSERT_GT(input_excess, 0);
  // At 7:1 the envelope removes six sevenths of the input's excess over the threshold, so the
  // output level sits one seventh above the threshold.
  EXPECT_NEAR(compressor.envelope(), -6.0f / 7 * input_excess, 1e-4);
  EXPECT_NEAR(DynamicRangeCompression::FastLog(y) -
                  compressor.threshold_nepers(),
              input_excess / 7, 1e-3);
  EXPECT_NEAR(compressor.gain(), std::exp(compressor.envelope()), 1e-3);
}

TEST(DynamicRangeCompressionTest, QuietSignalPassesUnchanged) {
  DynamicRangeCompression compressor;
  ASSERT_TRUE(compressor.Initialize("adaptive", 1, 16000));
  for (int i = 0; i < 2000; ++i) {
    // A peak of 5000 has a log level of about 8.52, below the -8 dB threshold of about 9.48. The
    // target stays 0, d stays 0, and the output equals the input bit for bit.
    const float x = 5000 * std::sin(i * 0.05f);
    EXPECT_EQ(compressor.Process(x), x);
  }
  EXPECT_EQ(compressor.gain(), 1.0f);
}

TEST(LowShelfEqualizerTest, GainAtDcAndNearNyquist) {
  LowShelfEqualizer equalizer;
  ASSERT_TRUE(equalizer.Initialize(16000));
  float y = 0;
  for (int i = 0; i < 5000; ++i) y = equalizer.Process(1000);
  const double a = 0.5011872198702075;
  // The DC gain asserted is 5.5 * a^2, which is about 1.3815 for the given a.
  EXPECT_NEAR(y / 1000, 5.5 * a * a, 1e-4);
  EXPECT_NEAR(y / 1000, 1.3815, 1e-4);

  // Initializing again before the alternating input presumably starts from fresh filter state.
  ASSERT_TRUE(equalizer.Initialize(16000));
  // Alternating signal: the Nyquist frequency itself.
  for (int i = 0; i < 5000; ++i) y = equalizer.Process(i % 2 ? -1000 : 1000);
  EXPECT_NEAR(std::fabs(y) / 1000, 5.5, 0.05);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
