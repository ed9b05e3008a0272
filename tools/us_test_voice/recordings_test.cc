/*
 * Checks what MakeRecordings builds at 16000 and 22050 Hz: pitch marks spaced by one voiced or
 * unvoiced period and kept inside the samples, voicing that matches the phone under each mark, a
 * silent start, every diphone present in at least two recordings, and equal output from repeated
 * calls. The label walk in the second test needs the last label to end at the sample count, which
 * the first test asserts.
 */
#include "tools/us_test_voice/recordings.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

TEST(RecordingsTest, PitchMarksFollowThePulsesAndKeepClearOfTheEnds) {
  for (int rate : {16000, 22050}) {
    const std::vector<Recording> recordings = MakeRecordings(rate);
    // Two recordings for each word of Words().
    ASSERT_EQ(recordings.size(), 2 * Words().size());
    for (const Recording& recording : recordings) {
      SCOPED_TRACE(recording.name);
      const int n = static_cast<int>(recording.samples.size());
      const std::vector<int32_t>& marks = recording.pitch_marks;
      ASSERT_EQ(marks.size(), recording.voicing.size());
      ASSERT_GE(marks.size(), 2u);
      // At 16000 Hz this is 16000 / 110 = 145 samples; at 22050 Hz it is 200.
      EXPECT_GE(marks.front(), rate / 110);  // a period of the lowest F0
      EXPECT_LT(marks.back(), n - 5);
      EXPECT_EQ(recording.labels.back().end, n);
      for (size_t k = 1; k < marks.size(); ++k) {
        const int step = marks[k] - marks[k - 1];
        if (recording.voicing[k - 1] == 1) {
          // A period of 110 to 150 Hz.
          EXPECT_GE(step, rate / 150 - 1);
          // At 16000 Hz a voiced step must lie between 105 and 146 samples; the one-sample slack
          // on each side allows for rounding.
          EXPECT_LE(step, rate / 110 + 1);
        } else {
          // Unvoiced marks are a rounded 10 ms apart: 160 samples at 16000 Hz, and 221 at 22050 Hz
          // because 22050 % 100 is 50.
          EXPECT_EQ(step, rate / 100 + (rate % 100 >= 50));
        }
      }
    }
  }
}

TEST(RecordingsTest, VoicingAndSilencesFollowTheLabels) {
  for (const Recording& recording : MakeRecordings(16000)) {
    SCOPED_TRACE(recording.name);
    EXPECT_EQ(recording.labels.front().phone, "sil");
    EXPECT_EQ(recording.labels.back().phone, "sil");
    size_t label = 0;
    // Labels are in time order, so skipping those that end at or before the mark leaves the one
    // that covers it; the skip stops because the last label ends at the sample count, past every
    // mark.
    for (size_t k = 0; k < recording.pitch_marks.size(); ++k) {
      while (recording.labels[label].end <= recording.pitch_marks[k]) ++label;
      const std::string& phone = recording.labels[label].phone;
      const bool voiced = phone == "a" || phone == "i" || phone == "u" ||
                          phone == "m" || phone == "l";
      EXPECT_EQ(recording.voicing[k], voiced ? 1 : 0) << phone;
    }
    // The leading silence is silent and the recording is not.
    int peak = 0;
    for (int16_t sample : recording.samples) peak = std::max(peak, abs(sample));
    EXPECT_GT(peak, 4000);
    // Sample 10 lies in the leading silence, which must be exactly zero.
    EXPECT_EQ(recording.samples[10], 0);
  }
}

TEST(RecordingsTest, EveryDiphoneComesInTwoRecordingsOrMore) {
  std::map<std::string, std::set<std::string>> recordings_of;
  for (const Recording& recording : MakeRecordings(16000)) {
    for (size_t p = 1; p < recording.labels.size(); ++p) {
      // The key is "left-right"; because the value is a set of names, a diphone repeated inside
      // one recording counts once.
      recordings_of[recording.labels[p - 1].phone + "-" +
                    recording.labels[p].phone]
          .insert(recording.name);
    }
  }
  for (const auto& diphone : recordings_of) {
    EXPECT_GE(diphone.second.size(), 2u) << diphone.first;
  }
  EXPECT_TRUE(recordings_of.count("sil-m") && recordings_of.count("l-i"));
}

TEST(RecordingsTest, AreDeterministic) {
  const std::vector<Recording> a = MakeRecordings(22050);
  // Two calls at the same rate must give equal samples and equal marks.
  const std::vector<Recording> b = MakeRecordings(22050);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].samples, b[i].samples);
    EXPECT_EQ(a[i].pitch_marks, b[i].pitch_marks);
  }
}

}  // namespace
}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
