/*
 * Tests PhonPosDistance case by case, and the reading of the examples in their order. It also
 * tests the nearest-example cost with the first-read example winning ties, the unscaled default of
 * a table with no examples, and the refusal of a subtree missing "scale" or "sub". Last, it reads
 * the test voice's table. ScalesTree loads subtree text through TreeMap::Load and flags a load
 * failure without stopping the test.
 */
#include "engine/unit_selection/core/phon_pos_cost_table.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/voice_params.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Type codes.
constexpr uint8_t kV = 1, kI = 2, kF = 3, kC = 4;

PhonPos MakePhonPos(uint8_t before, uint8_t type, uint8_t number,
                    uint8_t after) {
  // The argument order follows the field order: before, type, number, after.
  return PhonPos{before, type, number, after};
}

std::unique_ptr<TreeMap> ScalesTree(const std::string& text) {
  auto tree = std::make_unique<TreeMap>();
  MemoryFileResource file(text);
  EXPECT_TRUE(tree->Load(&file)) << text;
  return tree;
}

TEST(PhonPosCostTableTest, DistanceWeighsAgainstTheEntry) {
  const struct {
    PhonPos p;
    PhonPos q;
    float distance;
  } kCases[] = {
      {MakePhonPos(0, kI, 0, 0), MakePhonPos(0, kC, 0, 0), 1.0f},
      {MakePhonPos(0, kF, 3, 0), MakePhonPos(0, kC, 0, 0), 1.0f},
      {MakePhonPos(0, kC, 0, 0), MakePhonPos(0, kI, 0, 0), 20.0f},
      {MakePhonPos(0, kV, 0, 0), MakePhonPos(0, kC, 0, 0), 20.0f},
      {MakePhonPos(1, kV, 0, 0), MakePhonPos(2, kV, 0, 0), 1.0f},
      {MakePhonPos(2, kV, 0, 0), MakePhonPos(1, kV, 0, 0), 5.0f},
      {MakePhonPos(0, kV, 0, 1), MakePhonPos(0, kV, 0, 2), 1.0f},
      {MakePhonPos(0, kV, 0, 2), MakePhonPos(0, kV, 0, 0), 5.0f},
      {MakePhonPos(0, kI, 3, 0), MakePhonPos(0, kI, 0, 0), 1.0f},
      {MakePhonPos(0, kI, 0, 0), MakePhonPos(0, kI, 3, 0), 5.0f},
      {MakePhonPos(1, kI, 2, 1), MakePhonPos(0, kI, 3, 2), 11.0f},
      {MakePhonPos(1, kI, 2, 1), MakePhonPos(1, kI, 2, 1), 0.0f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(PhonPosToString(c.p) + " " + PhonPosToString(c.q));
    EXPECT_EQ(PhonPosDistance(c.p, c.q), c.distance);
  }
}

TEST(PhonPosCostTableTest, ReadsEntriesInOrder) {
  PhonPosCostTable table;
  ASSERT_TRUE(ReadFeatureScales(
      &table, *ScalesTree("scale 2 ; sub.default 8 ; sub.i**-v%c**-f12 3 ; "
                          "sub.v-c**%v-c** 6 ;")));
  ASSERT_THAT(table.entries, SizeIs(2));
  EXPECT_EQ(table.scale, 2.0f);
  EXPECT_EQ(table.default_cost, 8.0f);
  const PhonPosCost& first = table.entries[0];
  EXPECT_EQ(first.target_left.phone_type, kI);
  EXPECT_EQ(first.target_right.phone_type, kV);
  EXPECT_EQ(first.candidate_left.phone_type, kC);
  EXPECT_EQ(first.candidate_right.phone_type, kF);
  EXPECT_EQ(first.candidate_right.phone_pos_number, 2);
  EXPECT_EQ(first.cost, 3.0f);
  EXPECT_EQ(table.entries[1].cost, 6.0f);
}

TEST(PhonPosCostTableTest, CostIsTheNearestEntryFirstReadWinning) {
  // Both entries lie 2 from an "i" before a vowel against two vowels.
  const std::string tied[] = {"sub.c**-v%*v-v 3 ; sub.c**-v%v*-v 4 ;",
                              "sub.c**-v%v*-v 4 ; sub.c**-v%*v-v 3 ;"};
  const PhonPosPair initial_vowel = {MakePhonPos(0, kI, 0, 0),
                                     MakePhonPos(0, kV, 0, 0)};
  const PhonPosPair vowels = {MakePhonPos(0, kV, 0, 0),
                              MakePhonPos(0, kV, 0, 0)};
  const PhonPosPair vowel_final = {MakePhonPos(0, kV, 0, 0),
                                   MakePhonPos(0, kF, 0, 0)};
  const PhonPosPair vowel_cluster = {MakePhonPos(0, kV, 0, 0),
                                     MakePhonPos(0, kC, 0, 0)};
  const float first_cost[] = {3.0f, 4.0f};
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(tied[order]);
    PhonPosCostTable table;
    ASSERT_TRUE(ReadFeatureScales(
        &table, *ScalesTree("scale 2 ; " + tied[order] +
                            " sub.v-c**%v-c** 6 ;")));
    EXPECT_EQ(table.Cost(initial_vowel, vowels), 2 * first_cost[order]);
    // Against the third example, "f" meets "c" for 1 and the rest match, for 1. Both tied examples
    // are at least 20 away because "v" differs from "c". So the result is 6 x 2 = 12.
    EXPECT_EQ(table.Cost(vowel_final, vowel_cluster), 2 * 6.0f);
    EXPECT_EQ(table.Cost(vowel_final, vowel_final), 0.0f);
  }
}

// Scale 3 is not applied to the default, and an equal pair still costs 0 with no examples.
TEST(PhonPosCostTableTest, TableWithoutEntriesGivesItsDefault) {
  PhonPosCostTable table;
  table.scale = 3.0f;
  table.default_cost = 7.0f;
  const PhonPosPair a = {MakePhonPos(0, kV, 0, 0), MakePhonPos(0, kC, 0, 0)};
  const PhonPosPair b = {MakePhonPos(0, kV, 0, 0), MakePhonPos(0, kI, 0, 0)};
  EXPECT_EQ(table.Cost(a, a), 0.0f);
  EXPECT_EQ(table.Cost(a, b), 7.0f);
}

TEST(PhonPosCostTableTest, MissingScaleOrSubFailsTheRead) {
  // The first subtree lacks "scale" and the second lacks "sub"; each must log exactly one "not
  // defined!" error.
  for (const char* subtree : {"sub.v-v%v-v 1 ;", "scale 1 ;"}) {
    SCOPED_TRACE(subtree);
    ScopedLogCapture log;
    PhonPosCostTable table;
    EXPECT_FALSE(ReadFeatureScales(&table, *ScalesTree(subtree)));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("not defined!")));
  }
}

TEST(PhonPosCostTableTest, TestVoiceTableReadsCleanly) {
  std::unique_ptr<TreeMap> params =
      ScalesTree(us_test_voice::VoiceParamsText());
  ScopedLogCapture log;
  PhonPosCostTable table;
  ASSERT_TRUE(ReadFeatureScales(
      &table,
      *params->GetPath("target_function.model.joint+segment+this+phon_pos")
           ->GetFeats()));
  EXPECT_THAT(log.messages(), IsEmpty());
  EXPECT_THAT(table.entries, SizeIs(6));
  EXPECT_EQ(table.default_cost, 10.0f);
  // The last example read begins with a "*" mark, so its before is 2.
  EXPECT_EQ(table.entries.back().target_left.phone_boundary_before, 2);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
