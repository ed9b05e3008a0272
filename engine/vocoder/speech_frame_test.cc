/*
 * Tests SpeechFrame's grid setup, its sanity check and logging, the index range checks, and float
 * formatting. Expected periods and harmonic counts follow Initialize's folding, rounding and
 * clamping. The log expectations pin both the exact message texts and the order in which Sanity
 * and Dump write them.
 */
#include "engine/vocoder/speech_frame.h"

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
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Fills all four per-harmonic vectors to size n without calling Initialize, so f0, t0 and
// f0_unvoiced stay 0, as the dump check shows.
SpeechFrame FrameWithHarmonics(int n) {
  SpeechFrame frame;
  frame.index = 7;
  frame.num_sinusoids = n;
  frame.frequencies.assign(n, 1);
  frame.amplitudes.assign(n, 1);
  frame.phases.assign(n, 1);
  frame.aperiodicities.assign(n, 1);
  return frame;
}

TEST(SpeechFrameTest, SetUpFoldsF0IntoTheWarperRange) {
  // Each row traces Initialize: 10 Hz doubles to 40 Hz, giving t0 400 and 200 harmonics; 22050
  // unvoiced gives t0 221 and 110 harmonics; negative, NaN and infinite F0 all take the unvoiced
  // 100 Hz path.
  const struct {
    float rate;
    float f0_in;
    float f0;
    int t0;
    float f0_actual;
    int harmonics;
  } kCases[] = {
      {16000, 0, 0, 160, 100, 80},
      {16000, 1000, 500, 32, 500, 16},
      {16000, 10, 40, 400, 40, 200},
      {16000, 800, 800, 20, 800, 10},
      {16000, 123.4f, 123.0769f, 130, 123.0769f, 65},
      {22050, 0, 0, 221, 22050.0f / 221, 110},
      // Rounds to 640, one past the warper's last row.
      {16000, 25.01f, 16000.0f / 639, 639, 16000.0f / 639, 319},
      {16000, -5, 0, 160, 100, 80},
      {16000, std::numeric_limits<float>::quiet_NaN(), 0, 160, 100, 80},
      {16000, std::numeric_limits<float>::infinity(), 0, 160, 100, 80},
  };
  for (const auto& c : kCases) {
    SpeechFrame frame;
    // The index 3.7 truncates to 3; the raw vectors are copied unchanged.
    ASSERT_TRUE(frame.Initialize(c.rate, 3.7f, {1, 2}, {}, {3}, c.f0_in));
    SCOPED_TRACE(c.f0_in);
    EXPECT_NEAR(c.f0, frame.f0, 1e-3);
    EXPECT_EQ(c.t0, frame.t0);
    EXPECT_NEAR(c.f0_actual, frame.f0_actual, 1e-3);
    EXPECT_EQ(c.harmonics, frame.num_sinusoids);
    ASSERT_THAT(frame.frequencies, SizeIs(c.harmonics));
    EXPECT_FLOAT_EQ(frame.f0_actual, frame.frequencies[0]);
    // The last frequency is the harmonic count times f0_actual, because sinusoid k is harmonic k +
    // 1.
    EXPECT_FLOAT_EQ(c.harmonics * frame.f0_actual, frame.frequencies.back());
    EXPECT_EQ(3, frame.index);
    EXPECT_THAT(frame.raw_amplitudes, ElementsAre(1, 2));
    EXPECT_THAT(frame.raw_aperiodicities, ElementsAre(3));
    EXPECT_FALSE(frame.processed);
  }
  SpeechFrame frame;
  frame.Initialize(22050, 0, {}, {}, {}, 0);
  EXPECT_FLOAT_EQ(22050.0f / 221, frame.f0_unvoiced);
}

TEST(SpeechFrameTest, SanityReportsTheFirstMismatch) {
  ScopedLogCapture log;
  EXPECT_TRUE(FrameWithHarmonics(3).Sanity());
  EXPECT_THAT(log.messages(), IsEmpty());

  // Both amplitudes and phases are short, but only amplitudes is reported, because Sanity stops at
  // its second check.
  SpeechFrame short_phases = FrameWithHarmonics(3);
  short_phases.phases.pop_back();
  short_phases.amplitudes.pop_back();
  EXPECT_FALSE(short_phases.Sanity());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith(
                  "amplitude size 2 is not equal to number of harmonics 3")));
  log.Clear();

  SpeechFrame short_aperiodicities = FrameWithHarmonics(2);
  short_aperiodicities.aperiodicities.pop_back();
  short_aperiodicities.raw_amplitudes = {1, 2.5f};
  EXPECT_FALSE(short_aperiodicities.Sanity());
  // Eight info lines from Dump plus one error, with the dump written first.
  ASSERT_THAT(log.messages(), SizeIs(9));
  const std::vector<std::string> dump = log.Texts(kLogLevelInfo);
  ASSERT_THAT(dump, SizeIs(8));
  EXPECT_THAT(dump[0], EndsWith("7: raw amplitudes: 1.000000 2.500000"));
  // The raw aperiodicities are empty, so nothing follows the label.
  EXPECT_THAT(dump[2], EndsWith("7: raw aperiodicities: "));
  EXPECT_THAT(dump[3],
              EndsWith("7: f0_unvoiced = 0.000, f0 = 0.000, f0_actual = "
                       "0.000, t0 = 0, num_sinusoids = 2, processed = 0"));
  EXPECT_THAT(dump[7], EndsWith("7: aperiodicities: 1.000000"));
  EXPECT_THAT(log.messages().back().text,
              EndsWith("aperiodicities size 1 is not equal to number of "
                       "harmonics 2"));
}

TEST(SpeechFrameTest, FloatVectorToString) {
  EXPECT_EQ("1.000000 2.500000", FloatVectorToString({1, 2.5f}, " "));
  EXPECT_EQ("", FloatVectorToString({}, " "));
}

TEST(SpeechFrameTest, InRange) {
  const SpeechFrame frame = FrameWithHarmonics(4);
  ScopedLogCapture log;
  EXPECT_TRUE(InRange(0, frame));
  EXPECT_TRUE(InRange(3, frame));
  // (3, 1) is reversed, but both ends lie in [0, 4), so it passes without logging.
  EXPECT_TRUE(InRange(IndexRange{3, 1}, frame));
  EXPECT_THAT(log.messages(), IsEmpty());
  EXPECT_FALSE(InRange(-1, frame));
  EXPECT_FALSE(InRange(4, frame));
  EXPECT_FALSE(InRange(IndexRange{0, -2}, frame));
  EXPECT_FALSE(InRange(IndexRange{1, 4}, frame));
  // One error line per refused call, in call order.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(EndsWith("Index -1 is negative"),
                  EndsWith("Index 4 is out of range [0, 4]"),
                  EndsWith("IndexRange (0, -2) contains negative indices"),
                  EndsWith("IndexRange (1, 4) is out of range [0, 4]")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
