/*
 * Tests that Set copies and replaces both samples and rate, and that CompareWaveData gives the
 * expected result for each case and logs exactly one error of the expected kind whenever it
 * returns false.
 */
#include "engine/common/core/wave_data.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Builds a waveform from a vector; Set copies the samples, so the vector may go away after the
// call.
WaveData Wave(std::vector<int16_t> samples, int rate = 16000) {
  WaveData wave;
  wave.Set(samples.size(), rate, samples.data());
  return wave;
}

TEST(WaveDataTest, SetCopiesAndReplaces) {
  WaveData wave;
  EXPECT_EQ(wave.sample_rate(), 16000);
  EXPECT_THAT(wave.samples(), IsEmpty());
  const int16_t five[] = {1, 2, 3, 4, 5};
  wave.Set(5, 22050, five);
  EXPECT_THAT(wave.samples(), ElementsAre(1, 2, 3, 4, 5));
  EXPECT_EQ(wave.sample_rate(), 22050);
  // Set replaces rather than appends: copying two samples from five + 3 leaves only 4 and 5.
  wave.Set(2, 8000, five + 3);
  EXPECT_THAT(wave.samples(), ElementsAre(4, 5));
  wave.set_sample_rate(16000);
  EXPECT_THAT(wave.samples(), ElementsAre(4, 5));
}

TEST(CompareWaveDataTest, Cases) {
  const struct {
    const char* name;
    WaveData a, b;
    int tolerance;
    bool equal;
    const char* error;  // regex of the logged error, when not equal
  } cases[] = {
      {"empty", Wave({}), Wave({}), 0, true, nullptr},
      {"rates", Wave({1, 2}), Wave({1, 2}, 22050), 0, false,
       "Different sample rate"},
      {"counts win over rates", Wave({1, 2, 3}), Wave({1, 2, 3, 4}, 22050), 0,
       false, "Different number of samples"},
      {"within tolerance", Wave({5, 100}), Wave({5, 103}), 3, true, nullptr},
      {"beyond tolerance", Wave({5, 100}), Wave({5, 103}), 2, false,
       "Sample 1 differs"},
      {"full range", Wave({-32768}), Wave({32767}), 0, false,
       "Sample 0 differs"},
      {"full range, huge tolerance", Wave({-32768}), Wave({32767}), 65535, true,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Captures the log for this case only, so each case sees just its own messages.
    ScopedLogCapture log;
    EXPECT_EQ(CompareWaveData(c.a, c.b, c.tolerance), c.equal);
    if (c.equal) {
      EXPECT_THAT(log.messages(), IsEmpty());
    } else {
      // The logged text starts with a [wave_data.cc:N] prefix before the message, so the regex
      // accepts any line number.
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(MatchesRegex(
                      std::string("\\[wave_data.cc:[0-9]+\\] ") + c.error)));
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
