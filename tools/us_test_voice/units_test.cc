/*
 * Checks, at both rates, that each unit's marks and samples lie inside its recording and that its
 * fields agree with the recording's marks. It also checks that units chain only within one
 * recording, sharing edge marks, and that some units come within 160 samples of a recording's
 * start or end.
 */
#include "tools/us_test_voice/units.h"

#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

TEST(UnitsTest, ChainThroughEachRecordingAndReachItsEdges) {
  int near_start = 0;
  int near_end = 0;
  for (int rate : {16000, 22050}) {
    const std::vector<Recording> recordings = MakeRecordings(rate);
    const std::vector<Unit> units = MakeUnits(recordings);
    for (size_t i = 0; i < units.size(); ++i) {
      const Unit& unit = units[i];
      SCOPED_TRACE(unit.name);
      const Recording& recording = recordings[unit.filename_id];
      const std::vector<int32_t>& marks = recording.pitch_marks;
      const int s = unit.start_pm;
      const int e = unit.num_pm_to_end;
      ASSERT_GE(s, 1);
      ASSERT_GE(e, 1);
      // Mark s + e must exist, because the unit's samples end at it.
      ASSERT_LT(s + e, static_cast<int>(marks.size()));
      EXPECT_GE(unit.num_pm_to_mid, 1);
      EXPECT_LE(unit.num_pm_to_mid, e);
      EXPECT_EQ(unit.wave_start, marks[s - 1]);
      // The count includes both edge marks, hence the + 1.
      EXPECT_EQ(unit.samples.size(), size_t(marks[s + e] - marks[s - 1] + 1));
      ASSERT_EQ(unit.pitch_marks.size(), size_t(e));
      EXPECT_EQ(unit.pitch_marks.front(), marks[s] - marks[s - 1]);
      EXPECT_EQ(unit.voicing.size(), size_t(e));
      if (unit.previous < 0) {
        EXPECT_EQ(s, 1);
      } else {
        ASSERT_EQ(unit.previous, static_cast<int>(i) - 1);
        const Unit& previous = units[unit.previous];
        EXPECT_EQ(previous.filename_id, unit.filename_id);
        // The unit before must end at the mark where this one starts.
        EXPECT_EQ(previous.start_pm + previous.num_pm_to_end, s);
      }
      near_start += unit.wave_start < 160;
      // Counts units whose end mark has fewer than 160 samples after it.
      near_end += marks[s + e] + 160 >= int(recording.samples.size());
    }
  }
  // Units whose context of 160 samples runs out of the recording.
  EXPECT_GT(near_start, 0);
  EXPECT_GT(near_end, 0);
}

}  // namespace
}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
