/*
 * Tests the join statistics in two ways. It recomputes the per-pair and overall joins from
 * MeasureJoin and compares their counts and means with ComputeJoinStatistics. It also checks the
 * text section character for character and the binary section's count, first key, first float and
 * total length.
 */
#include "tools/us_test_voice/join_statistics.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

TEST(JoinStatisticsTest, EveryNaturalJoinCountsForItsPairAndForAll) {
  const std::vector<Recording> recordings = MakeRecordings(16000);
  const std::vector<Unit> units = MakeUnits(recordings);
  std::map<std::string, std::vector<JoinJump>> joins;
  std::vector<JoinJump> all;
  for (const Unit& unit : units) {
    if (unit.previous < 0) continue;
    const JoinJump jump = MeasureJoin(recordings[unit.filename_id], unit);
    // An MFCC jump is a Euclidean distance, so it can never be negative.
    EXPECT_GE(jump.dmfc, 0.0f);
    joins[units[unit.previous].name + "_" + unit.name].push_back(jump);
    all.push_back(jump);
  }
  const std::vector<JoinStatistic> statistics =
      ComputeJoinStatistics(recordings, units);
  // One entry per distinct pair, plus the trailing "all" entry.
  ASSERT_EQ(statistics.size(), joins.size() + 1);
  EXPECT_EQ(statistics.back().key, "all");
  double df0_sum = 0;
  for (const JoinJump& jump : all) df0_sum += jump.df0;
  EXPECT_NEAR(statistics.back().df0_mean, df0_sum / all.size(), 1e-4);
  EXPECT_GT(statistics.back().dmfc_variance, 0.0f);
  for (size_t i = 0; i + 1 < statistics.size(); ++i) {
    const JoinStatistic& s = statistics[i];
    SCOPED_TRACE(s.key);
    ASSERT_EQ(joins.count(s.key), 1u);
    // Every word is recorded twice, so every pair meets more than once.
    const std::vector<JoinJump>& pair = joins[s.key];
    ASSERT_GE(pair.size(), 2u);
    double dmfc_sum = 0;
    for (const JoinJump& jump : pair) dmfc_sum += jump.dmfc;
    EXPECT_NEAR(s.dmfc_mean, dmfc_sum / pair.size(), 1e-4);
    EXPECT_GE(s.df0_variance, 0.0f);
  }
}

TEST(JoinStatisticsTest, SectionsHoldTheCountAndEveryEntry) {
  const std::vector<JoinStatistic> statistics = {
      {"a-t_t-a", 1.234f, 2.0f, 3.0f, 4.0f}, {"all", 0.5f, 0.0f, 7.5f, 8.0f}};
  // %5.2f pads each value to five characters, so 1.234 becomes " 1.23" and follows the key's own
  // blank, giving two blanks.
  EXPECT_EQ(JoinStatsText(statistics),
            "<JOIN_STATS> 2\n<DF0_PDF_MAP>\n"
            "a-t_t-a  1.23  2.00\nall  0.50  0.00\n"
            "<END_DF0_PDF_MAP>\n<DMFC_PDF_MAP>\n"
            "a-t_t-a  3.00  4.00\nall  7.50  8.00\n"
            "<END_DMFC_PDF_MAP>\n<END_JOIN_STATS>\n");
  const std::string binary = JoinStatsBinary(statistics);
  const std::string head = "<JOIN_STATS>\n";
  ASSERT_EQ(binary.compare(0, head.size(), head), 0);
  uint32_t count = 0;
  std::memcpy(&count, binary.data() + head.size(), 4);
  EXPECT_EQ(count, 2u);
  const std::string first = "<DF0_PDF_MAP>\na-t_t-a ";
  ASSERT_EQ(binary.compare(head.size() + 4, first.size(), first), 0);
  float mean = 0;
  std::memcpy(&mean, binary.data() + head.size() + 4 + first.size(), 4);
  // Exact equality holds because the float's bytes are copied without conversion.
  EXPECT_EQ(mean, 1.234f);
  // The tags, and per map the keys with their blanks and two floats each.
  EXPECT_EQ(binary.size(), head.size() + 4 + 14 + 18 + 15 + 19 + 17 +
                               2 * ((8 + 8) + (4 + 8)));
}

}  // namespace
}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
