/*
 * Tests ReadFloatRows and WriteFloatRows on files in a temporary directory. It covers round trips,
 * including a file of no rows, and how rows longer than the first are read back as
 * first-row-length rows. It covers how a short row fails while keeping the rows read whole, and
 * how files whose counts their bytes cannot back are refused with one error.
 */
#include "engine/unit_selection/core/float_rows_file.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_directory.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

typedef std::vector<std::vector<float>> Rows;

class FloatRowsFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const {
    return directory_.path() + "/" + name;
  }
  TempDirectory directory_{"/tmp/float_rows_test_XXXXXX"};
};

TEST_F(FloatRowsFileTest, RowsRoundTrip) {
  const Rows rows = {{1.5f, -2.0f, 3.25f}, {0.0f, 1e-3f, 7.0f}};
  ASSERT_TRUE(WriteFloatRows(Path("rows").c_str(), rows));
  // Starts filled, to show the read replaces what *rows held.
  Rows read = {{9.0f}};
  ASSERT_TRUE(ReadFloatRows(Path("rows").c_str(), &read));
  EXPECT_EQ(read, rows);

  ASSERT_TRUE(WriteFloatRows(Path("none").c_str(), {}));
  ASSERT_TRUE(ReadFloatRows(Path("none").c_str(), &read));
  EXPECT_TRUE(read.empty());
}

TEST_F(FloatRowsFileTest, LongerRowsReadBackAsTheFirstRowsLength) {
  // The header says 2 rows of 2, but the file holds 6 values, so the reader takes the first 4 as
  // {1,2} and {3,4} and ignores the rest.
  ASSERT_TRUE(WriteFloatRows(Path("rows").c_str(), {{1, 2}, {3, 4, 5, 6}}));
  Rows read;
  ASSERT_TRUE(ReadFloatRows(Path("rows").c_str(), &read));
  EXPECT_EQ(read, Rows({{1, 2}, {3, 4}}));
}

TEST_F(FloatRowsFileTest, ShortRowsFailKeepingTheRowsRead) {
  // The header says 2 rows of 3, but only 5 values follow, so row 1 runs short after {1,2,3} is
  // kept.
  ASSERT_TRUE(WriteFloatRows(Path("rows").c_str(), {{1, 2, 3}, {4, 5}}));
  ScopedLogCapture log;
  Rows read;
  EXPECT_FALSE(ReadFloatRows(Path("rows").c_str(), &read));
  EXPECT_EQ(read, Rows({{1, 2, 3}}));
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr("row 1")));
}

// Each case has counts the file cannot back: too few bytes for both counts, a row longer than the
// bytes left, and rows announced with no values. Each must fail with its own single error.
TEST_F(FloatRowsFileTest, RefusesFilesTheCountsDoNotFit) {
  const struct {
    const char* name;
    std::string bytes;
    const char* logged;
  } kCases[] = {
      {"counts", std::string("\2\0\0\0\3\0", 6), "no counts"},
      {"huge", std::string("\1\0\0\0\xff\xff\xff\x7f\0\0\0\0", 12), "row 0"},
      {"empty_rows", std::string("\xff\xff\xff\xff\0\0\0\0", 8),
       "rows of no values"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    directory_.Write(c.name, c.bytes);
    ScopedLogCapture log;
    Rows read;
    EXPECT_FALSE(ReadFloatRows(Path(c.name).c_str(), &read));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.logged)));
  }
  ScopedLogCapture log;
  Rows read;
  // A missing file fails at open.
  EXPECT_FALSE(ReadFloatRows(Path("missing").c_str(), &read));
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr("Cannot")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
