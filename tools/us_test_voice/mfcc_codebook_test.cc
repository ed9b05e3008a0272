/*
 * Tests MfccAt on silence; the codebook's size, finiteness, distinctness and determinism; and the
 * exact text of a three-entry distance table.
 */
#include "tools/us_test_voice/mfcc_codebook.h"

#include <cmath>
#include <set>
#include <vector>

#include "gtest/gtest.h"
#include "tools/us_test_voice/distance_table_text.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

TEST(MfccCodebookTest, SilenceGivesTheFlooredSpectrum) {
  Recording silent{"silent", 16000, std::vector<int16_t>(800), {}, {}, {}};
  const MfccFrame mfcc = MfccAt(silent, 400);
  ASSERT_EQ(mfcc.size(), static_cast<size_t>(kMfccOrder));
  // All 26 bands are floored at -4, so c0 is -4·26/sqrt(26) = -4·sqrt(26), and the cosine sums
  // cancel to zero for k ≥ 1.
  EXPECT_NEAR(mfcc[0], -4 * std::sqrt(26.0), 1e-4);
  for (int k = 1; k < kMfccOrder; ++k) EXPECT_NEAR(mfcc[k], 0, 1e-4) << k;
}

TEST(MfccCodebookTest, EntriesAreDistinctFramesOfTheRecordings) {
  const std::vector<MfccFrame> codebook = MakeMfccCodebook();
  ASSERT_EQ(codebook.size(), static_cast<size_t>(kCodebookSize));
  std::set<std::vector<float>> distinct;
  for (const MfccFrame& entry : codebook) {
    ASSERT_EQ(entry.size(), static_cast<size_t>(kMfccOrder));
    for (float value : entry) EXPECT_TRUE(std::isfinite(value));
    distinct.insert(entry);
  }
  EXPECT_EQ(distinct.size(), codebook.size());
  EXPECT_EQ(MakeMfccCodebook(), codebook);  // deterministic
}

TEST(DistanceTableTextTest, WritesTheTableAllRowByRow) {
  std::vector<MfccFrame> codebook(3, MfccFrame(kMfccOrder, 0.0f));
  codebook[1][0] = 3.0f;
  codebook[1][12] = 4.0f;
  codebook[2][5] = 12.345f;
  // Entry 1 is 5 from entry 0 (from 3 and 4), and entry 2 is 12.345 from entry 0, printed as
  // 12.35. Entries 1 and 2 are sqrt(9 + 16 + 152.40) ≈ 13.32 apart.
  EXPECT_EQ(DistanceTablesText(codebook),
            "<DISTANCE_TABLES> 1\n"
            "   <TABLE> all 3\n"
            " 5.00 12.35 \n"
            "13.32 \n"
            "   <END_TABLE>\n"
            "<END_DISTANCE_TABLES>\n");
}

}  // namespace
}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
