/*
 * Tests the text form of TransitionProbabilities: an empty table, a round trip through a real
 * file, malformed lines, repeated names and a missing file, with the logged errors checked through
 * ScopedLogCapture.
 */
#include "engine/hmm/core/transition_probabilities.h"

#include <cstdio>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(TransitionProbabilitiesTest, EmptyTable) {
  TransitionProbabilities table;
  const std::string text =
      SaveToBytes([&](FileResource* f) { return table.Write(f); });
  // An empty table writes only its count line.
  EXPECT_EQ("0\n", text);
  MemoryFileResource file(text);
  TransitionProbabilities read;
  ASSERT_TRUE(read.Read(&file));
  EXPECT_TRUE(read.table().empty());
}

TEST(TransitionProbabilitiesTest, RoundTripThroughFile) {
  TransitionProbabilities table;
  (*table.mutable_table())["a-b+c"] = {0.1234567f, 0.5f, 1.0f};
  (*table.mutable_table())["sil"] = {0.25f};
  // A list of no values reads back as such.
  (*table.mutable_table())["empty"] = {};
  const std::string path = ::testing::TempDir() + "/transitions.txt";
  ASSERT_TRUE(table.Save(path));
  TransitionProbabilities read;
  ASSERT_TRUE(read.Load(path));
  remove(path.c_str());
  ASSERT_EQ(3u, read.table().size());
  EXPECT_TRUE(read.table().at("empty").empty());
  const std::vector<float>& values = read.table().at("a-b+c");
  ASSERT_EQ(3u, values.size());
  // Six decimals survive "%f", so the value comes back rounded.
  EXPECT_NEAR(0.123457f, values[0], 1e-7);
  EXPECT_FLOAT_EQ(0.5f, values[1]);
  EXPECT_FLOAT_EQ(0.25f, read.table().at("sil")[0]);
}

TEST(TransitionProbabilitiesTest, MalformedLines) {
  // Four ways to fail: 4 values declared but 3 given, no count, a negative count, and a count of 2
  // with only one line present, so the second line is missing.
  for (const char* text : {"1\nx 4 0.1 0.2 0.3\n", "1\nx\n", "1\nx -1\n",
                           "2\ny 1 0.5\n"}) {
    MemoryFileResource file(text);
    TransitionProbabilities table;
    ScopedLogCapture log;
    EXPECT_FALSE(table.Read(&file)) << text;
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Incorrect transition format")));
  }
  // A repeated name keeps the last line's values.
  MemoryFileResource file("2\nx 2 1 2\nx 1 3\n");
  TransitionProbabilities table;
  ASSERT_TRUE(table.Read(&file));
  EXPECT_EQ(std::vector<float>{3}, table.table().at("x"));
  ScopedLogCapture log;
  // The directory does not exist, so Load fails to open; Contains accepts the message among any
  // other error lines.
  EXPECT_FALSE(table.Load(::testing::TempDir() + "/missing/transitions"));
  EXPECT_THAT(log.Texts(kLogLevelError), ::testing::Contains(HasSubstr(
                                             "Failed to open")));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
