/*
 * Tests DistanceTable and its section I/O. It covers how Init, Set and Get treat pairs and bounds,
 * and writing a section with WriteDistanceTables and reading it back with ReadDistanceTables. It
 * also covers how a later table of the same name replaces an earlier one, how one refused block
 * fails the whole section, and conversion to a byte matrix with FromDistanceTable. The last test
 * checks that the tool's checked-in table text matches MFCC codebook distances. The read tests
 * consume the section head with ExpectToken and ReadToken before the read, and expect the closing
 * token after it, so ReadDistanceTables reads only the tables between them.
 */
#include "engine/unit_selection/core/distance_table.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/voice_file_tokens.h"
#include "engine/unit_selection/core/mfcc_distance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/distance_table_text.h"
#include "tools/us_test_voice/mfcc_codebook.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The section text AllTable should produce: the name, the count 3, then the pairs above the
// diagonal row by row (2 values, then 1), each printed with two decimals, so 1.234 appears as
// 1.23.
constexpr char kAllTable[] =
    "   <TABLE> all 3\n"
    " 1.23  2.00 \n"
    "40.00 \n"
    "   <END_TABLE>\n";

// A three-item table holding every pair above the diagonal; the section and read tests compare
// against it.
DistanceTable AllTable() {
  DistanceTable table;
  table.Init(3, "all");
  table.Set(0, 1, 1.234f);
  table.Set(0, 2, 2.0f);
  table.Set(1, 2, 40.0f);
  return table;
}

// A count of 0 keeps the table empty: the name stays "?" instead of taking "all", Set refuses
// every pair, and Get answers 0.
TEST(DistanceTableTest, NewTableIsEmptyAndCountZeroKeepsIt) {
  DistanceTable table;
  table.Init(0, "all");
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.GetName(), "?");
  EXPECT_FALSE(table.Set(0, 1, 1.0f));
  EXPECT_EQ(table.Get(0, 1), 0.0f);
}

// Set accepts only i < j inside the size, so the diagonal, reversed pairs and out-of-range indices
// are refused. Get answers in either order and gives 0 on the diagonal and outside the table.
TEST(DistanceTableTest, PairsAreSymmetricAndBounded) {
  DistanceTable table = AllTable();
  EXPECT_EQ(table.Get(2, 0), table.Get(0, 2));
  EXPECT_FLOAT_EQ(table.Get(2, 0), 2.0f);
  EXPECT_EQ(table.Get(1, 1), 0.0f);
  EXPECT_EQ(table.Get(0, 3), 0.0f);
  EXPECT_EQ(table.Get(3, 4), 0.0f);
  EXPECT_FALSE(table.Set(1, 1, 5.0f));
  EXPECT_FALSE(table.Set(2, 1, 5.0f));
  EXPECT_FALSE(table.Set(1, 3, 5.0f));
  EXPECT_FLOAT_EQ(table.Get(1, 2), 40.0f);
}

// The read values show quantisation: 1.23 comes back as 1.2 and 40 as 25.5. These match tenths
// capped at 25.5.
TEST(DistanceTableTest, WritesAndReadsBackQuantisedSection) {
  DistanceTableMap tables;
  tables["all"] = std::make_unique<DistanceTable>(AllTable());
  const std::string text = SaveToBytes([&](FileResource* file) {
    WriteDistanceTables(file, tables);
    return true;
  });
  EXPECT_EQ(text, std::string("<DISTANCE_TABLES> 1\n") + kAllTable +
                      "<END_DISTANCE_TABLES>\n");

  // The capture lets the test require that a good section logs nothing.
  ScopedLogCapture log;
  MemoryFileResource file(text);
  ASSERT_TRUE(ExpectToken("<DISTANCE_TABLES>", &file));
  ReadToken(&file);
  std::unique_ptr<DistanceTableMap> read = ReadDistanceTables(&file, 1);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(ExpectToken("<END_DISTANCE_TABLES>", &file));
  ASSERT_EQ(read->count("all"), 1u);
  const DistanceTable& all = *read->at("all");
  EXPECT_FLOAT_EQ(all.Get(0, 1), 1.2f);
  EXPECT_FLOAT_EQ(all.Get(0, 2), 2.0f);
  EXPECT_FLOAT_EQ(all.Get(1, 2), 25.5f);  // what a byte holds
  EXPECT_THAT(log.messages(), IsEmpty());
}

// Both tables are named "all", so the map holds one entry, the second one, with 2 items and pair
// (1,0) at 0.5.
TEST(DistanceTableTest, LaterTableOfTheSameNameWins) {
  MemoryFileResource file(std::string(kAllTable) +
                          "   <TABLE> all 2\n 0.5 \n   <END_TABLE>\n");
  std::unique_ptr<DistanceTableMap> read = ReadDistanceTables(&file, 2);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->at("all")->size(), 2u);
  EXPECT_FLOAT_EQ(read->at("all")->Get(1, 0), 0.5f);
}

// Each case follows a valid table with a bad block. The whole read returns null, even though one
// table was already read, and exactly one error is logged.
TEST(DistanceTableTest, RefusedBlockFailsTheSection) {
  const struct {
    std::string text;
    const char* logged;
  } kCases[] = {
      {"<TABLES> all 3\n", "Expected '<TABLE>', got '<TABLES>'"},
      {"", "Expected '<TABLE>', got ''"},
      {"<TABLE> all x\n", "does not fit"},
      {"<TABLE> all -2\n", "does not fit"},
      // 3 values need at least 6 bytes.
      {"<TABLE> all 3\n1 2", "does not fit"},
      {"<TABLE> all 3\n1   2   ", "ends in row 1"},
      {"<TABLE> big 2000000000\n 1 2 3 4 \n", "does not fit"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ScopedLogCapture log;
    MemoryFileResource file(std::string(kAllTable) + c.text);
    EXPECT_EQ(ReadDistanceTables(&file, 2), nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.logged)));
  }
}

// Four items give 6 pairs (4·3/2), numbered row by row: (0,1)=0, (0,2)=1, (0,3)=2, (1,2)=3,
// (1,3)=4. Each byte is the value times the scale, rounded and capped: 0.37·10 = 3.7 gives 4, and
// 30·10 = 300 caps at 255. A scale of 0 is replaced by 1, and an empty table gives no bytes.
TEST(DistanceTableTest, MatrixHoldsOneByteAPairAtItsScale) {
  DistanceTable table;
  table.Init(4, "all");
  table.Set(1, 3, 0.37f);
  table.Set(0, 1, 30.0f);
  std::unique_ptr<ScaledDistanceMatrix> matrix =
      FromDistanceTable(table, 10.0f);
  ASSERT_EQ(matrix->byte_count(), 6u);
  EXPECT_EQ(matrix->item_count(), 4u);
  EXPECT_EQ(matrix->PairIndex(1, 3), 4u);
  EXPECT_EQ(matrix->bytes()[4], 4);
  EXPECT_EQ(matrix->bytes()[0], 255);
  EXPECT_EQ(FromDistanceTable(table, 0.0f)->scale(), 1.0f);
  EXPECT_EQ(FromDistanceTable(DistanceTable(), 10.0f)->byte_count(), 0u);
}

// The file must equal what DistanceTablesText makes now from the codebook, so the checked-in text
// cannot drift from the generator. Its one table is read with DistanceTable::Read directly, and
// every pair, the diagonal included, must lie within 0.0051 of MfccDistance, just over half a step
// of the two-decimal text.
TEST(DistanceTableTest, ToolTableHoldsTheCodebookDistances) {
  const std::vector<us_test_voice::MfccFrame> codebook =
      us_test_voice::MakeMfccCodebook();
  std::ifstream in(std::string(US_TEST_VOICE_DIR) + "/" +
                   us_test_voice::kDistanceTablesFileName);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), us_test_voice::DistanceTablesText(codebook));
  MemoryFileResource file(text.str());
  ASSERT_TRUE(ExpectToken("<DISTANCE_TABLES>", &file));
  EXPECT_EQ(ReadToken(&file), "1");
  DistanceTable all;
  ASSERT_TRUE(all.Read(&file));
  EXPECT_TRUE(ExpectToken("<END_DISTANCE_TABLES>", &file));
  ASSERT_EQ(all.size(), codebook.size());
  for (uint32_t i = 0; i < all.size(); ++i) {
    for (uint32_t j = 0; j < all.size(); ++j) {
      EXPECT_NEAR(all.Get(i, j), MfccDistance(codebook[i], codebook[j]), 0.0051)
          << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
