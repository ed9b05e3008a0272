/*
 * Tests UnitAudio's invariant check condition by condition, its deep copy and Clear, Print's log
 * lines, and BindUnitAudioFeatures, using a hand-built valid unit. Each damage case breaks one
 * condition while leaving every earlier one intact, so the logged failure is the expected one.
 */
#include "engine/unit_selection/audio/unit_audio.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Five marks 20 samples apart; the middle one is the unit's middle.
UnitAudio ValidUnit() {
  // 101 samples make last_frame_end 100, and unit_duration is 100 - 10 = 90. The marks start at
  // first_frame_centre, end at last_frame_centre and include the middle 50; five voicing bits
  // match five marks.
  UnitAudio unit;
  unit.wave_start = 1000;
  unit.first_frame_centre = 10;
  unit.mid_frame_centre = 50;
  unit.last_frame_centre = 90;
  unit.last_frame_end = 100;
  unit.unit_duration = 90;
  unit.samples.assign(101, 3);
  unit.pitchmarks = {10, 30, 50, 70, 90};
  unit.voicing = BitVector("10110");
  return unit;
}

TEST(UnitAudioTest, IsValidFailsAtTheBrokenCondition) {
  struct Case {
    const char* condition;
    std::function<void(UnitAudio*)> damage;
  };
  // Cases follow IsValid's order. For example, last_frame_centre = 40 still passes mid >= first
  // (50 >= 10) and fails only 40 >= 50. pitchmarks[2] = 30 keeps the front and back but equals its
  // left neighbour. mid = 40 passes both ordering checks but is not a mark.
  const Case cases[] = {
      {"!samples.empty()", [](UnitAudio* u) { u->samples.clear(); }},
      {"first_frame_centre > 0",
       [](UnitAudio* u) { u->first_frame_centre = 0; }},
      {"mid_frame_centre >= first_frame_centre",
       [](UnitAudio* u) { u->mid_frame_centre = 5; }},
      {"last_frame_centre >= mid_frame_centre",
       [](UnitAudio* u) { u->last_frame_centre = 40; }},
      {"last_frame_end > last_frame_centre",
       [](UnitAudio* u) { u->last_frame_end = 90; }},
      {"last_frame_end == samples.size() - 1",
       [](UnitAudio* u) { u->samples.resize(100); }},
      {"unit_duration == last_frame_end - first_frame_centre",
       [](UnitAudio* u) { u->unit_duration = 91; }},
      {"!pitchmarks.empty()", [](UnitAudio* u) { u->pitchmarks.clear(); }},
      {"pitchmarks.size() == voicing.size()",
       [](UnitAudio* u) { u->voicing.Resize(4, false); }},
      {"pitchmarks.front() == first_frame_centre",
       [](UnitAudio* u) { u->pitchmarks.front() = 11; }},
      {"pitchmarks.back() == last_frame_centre",
       [](UnitAudio* u) { u->pitchmarks.back() = 89; }},
      {"pitchmarks[n] > pitchmarks[n - 1]",
       [](UnitAudio* u) { u->pitchmarks[2] = 30; }},
      // The first and last centres are marks once the front and back are.
      {"sigmod::Exists(pitchmarks, mid_frame_centre)",
       [](UnitAudio* u) { u->mid_frame_centre = 40; }},
  };
  {
    ScopedLogCapture log;
    EXPECT_TRUE(ValidUnit().IsValid());
    // A valid unit logs nothing at any level.
    EXPECT_THAT(log.messages(), IsEmpty());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    UnitAudio unit = ValidUnit();
    c.damage(&unit);
    // The capture starts after the damage so only IsValid's messages are seen, and exactly one
    // error is expected.
    ScopedLogCapture log;
    EXPECT_FALSE(unit.IsValid());
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(std::string("condition failed: ") +
                                      c.condition)));
  }
}

TEST(UnitAudioTest, CopiesOwnTheirDataAndShareTheMaps) {
  TreeMap features;
  UnitAudio unit = ValidUnit();
  unit.unit_features = &features;
  unit.left_envelope = {1, 2};
  unit.right_energy = 4;
  unit.time_warper = std::make_unique<TimeWarper>(
      std::vector<int32_t>{10, 50, 90}, std::vector<int32_t>{10, 70, 120});
  std::unique_ptr<UnitAudio> clone = unit.Clone();
  // Changes made to the original after cloning must not reach the clone.
  unit.samples[0] = 9;
  unit.voicing.Set(1);
  EXPECT_EQ(clone->samples[0], 3);
  EXPECT_FALSE(clone->voicing.Get(1));
  // The feature map is shared: the clone holds the same pointer.
  EXPECT_EQ(clone->unit_features, &features);
  EXPECT_EQ(clone->left_envelope, unit.left_envelope);
  EXPECT_EQ(clone->right_energy, 4);
  ASSERT_NE(clone->time_warper, nullptr);
  EXPECT_NE(clone->time_warper.get(), unit.time_warper.get());
  EXPECT_EQ(clone->time_warper->analysis_knots(),
            unit.time_warper->analysis_knots());
  std::vector<float> mapped;
  for (int t = -100; t <= 200; ++t) {
    mapped.push_back(unit.time_warper->AnalysisToSynthesis(t));
  }
  unit.time_warper.reset();  // the copy maps over knots of its own
  for (int t = -100; t <= 200; ++t) {
    EXPECT_EQ(clone->time_warper->AnalysisToSynthesis(t), mapped[t + 100]);
  }

  clone->Clear();
  EXPECT_THAT(clone->samples, IsEmpty());
  EXPECT_THAT(clone->pitchmarks, IsEmpty());
  EXPECT_EQ(clone->voicing.size(), 0u);
  EXPECT_EQ(clone->time_warper, nullptr);
  // Clear keeps positions, so last_frame_end is still ValidUnit's 100.
  EXPECT_EQ(clone->last_frame_end, 100);
}

TEST(UnitAudioTest, PrintListsMarksAndVoicing) {
  ScopedLogCapture log;
  ValidUnit().Print();
  const std::vector<std::string> texts = log.Texts(kLogLevelInfo);
  // Print writes nine lines in field order: sampling_rate, wave_start, the first, middle and last
  // centres, last_frame_end, unit_duration, pitch marks and voicing. Index 1 is therefore
  // wave_start, and indices 7 and 8 are the two lists.
  ASSERT_EQ(texts.size(), 9u);
  EXPECT_THAT(texts[1], HasSubstr("wave_start = 1000"));
  EXPECT_THAT(texts[7], HasSubstr("pitchmarks = [ 10 30 50 70 90 ]"));
  EXPECT_THAT(texts[8], HasSubstr("voicing = [ 1 0 1 1 0 ]"));
}

TEST(UnitAudioTest, BindsTheItemAndItsPathMap) {
  TreeMap item;
  // path_0 holds a map, leaf holds an integer, and path_1 is absent; only the map binds.
  TreeMap* path = item.AddFeats("path_0");
  item.SetInt("leaf", 1);
  UnitAudio unit;
  ASSERT_TRUE(BindUnitAudioFeatures(&unit, &item, "path_0"));
  EXPECT_EQ(unit.item_features, &item);
  EXPECT_EQ(unit.unit_features, path);
  // An empty key binds the item itself as unit_features.
  ASSERT_TRUE(BindUnitAudioFeatures(&unit, &item, ""));
  EXPECT_EQ(unit.unit_features, &item);
  for (const char* key : {"path_1", "leaf"}) {
    ScopedLogCapture log;
    EXPECT_FALSE(BindUnitAudioFeatures(&unit, &item, key));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(std::string("Feature '") + key +
                                      "' not defined!")));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
