/*
 * Tests of the log-F0 to F0 conversion with its 10 Hz floor, and of the output chain's gain,
 * clipping, compression and truncation. They cover both an output chain that was never set up and
 * one whose set-up fails.
 */
#include "engine/hmm/embedded_synthesizer/embedded_vocoder_data.h"

#include <cmath>
#include <limits>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(EmbeddedFrameF0Test, BoxCoxScalingAndTheFloor) {
  const struct {
    float x, lambda, multiply, add;
    float f0;
  } kCases[] = {
      {std::log(100.0f), 0, 1, 0, 100},
      {8, 0.5f, 1, 0, 25},  // (0.5 x + 1)^2
      {0, 0, 9.99f, 0, 0},
      {0, 0, 10, 0, 10},
      {-6, 1, 1, 0, 0},     // -5
      {-10, 0.3f, 1, 0, 0},  // a negative base: NaN
      {std::numeric_limits<float>::quiet_NaN(), 0, 1, 0, 0},
      {100, 0, 1, 0, 0},  // overflow
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.lambda << " "
                                    << c.multiply);
    // A tolerance of 1e-3 Hz absorbs float rounding, for example in exp(log(100)).
    EXPECT_NEAR(EmbeddedFrameF0(c.x, c.lambda, c.multiply, c.add), c.f0,
                1e-3);
  }
}

// Gain, compressor and truncation toward zero of the Sonell output chain.
TEST(EmbeddedVocoderDataTest, OutputChainSamples) {
  SynthesisControlParams control;
  EmbeddedVocoderData clipping;
  // A chain that was never set up only clips and truncates: 40000 becomes 32767, and ±1.9 becomes
  // ±1.
  EXPECT_EQ(clipping.FinishSample(control, 40000), 32767);
  EXPECT_EQ(clipping.FinishSample(control, 1.9f), 1);
  EXPECT_EQ(clipping.FinishSample(control, -1.9f), -1);

  control.dynamic_range_compression_type = "linear";
  EmbeddedVocoderData linear;
  ASSERT_TRUE(linear.InitializeOutputChain(control, 16000));
  // With linear compression, 40000 ends up below full scale while 70000 still clips to 32767.
  EXPECT_EQ(linear.FinishSample(control, 40000), 28124);
  EXPECT_EQ(linear.FinishSample(control, 70000), 32767);

  control.dynamic_range_compression_type = "loud";
  EmbeddedVocoderData unknown;
  ScopedLogCapture log;
  // An unknown algorithm name fails the set-up. The last error names the compressor, which shows
  // the equalizer step passed first.
  EXPECT_FALSE(unknown.InitializeOutputChain(control, 16000));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("condition failed: compressor_.Initialize("));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
