/*
 * Tests the io_utils helpers against in-memory files and literal cases: path and extension
 * handling, numbered names, building input and output lists for a tool, reading and writing line
 * lists, file existence and the date/time format. Each test gives inputs and checks the exact
 * strings that come back, so the expected values show each helper's edge cases.
 */
#include "libs/io/io_utils.h"

#include <set>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Dots count only in the last path component, and a trailing dot gives no extension.
TEST(IoUtilsTest, GetExtension) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"dir.old/name", ""}, {"name.tar.gz", "gz"}, {"name.", ""},
      {"a/b.wav", "wav"},   {"name", ""},          {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetExtension(c.path), c.extension);
}

// InsertSuffix uses the last '.' anywhere in the path, even in a directory name ("dir.old/name"
// becomes "dir.x.old/name"). An empty path gets ".x", and an empty suffix leaves the path as it
// is.
TEST(IoUtilsTest, InsertSuffix) {
  const struct {
    const char* suffix;
    const char* path;
    const char* result;
  } cases[] = {
      {"x", "a/b.wav", "a/b.x.wav"}, {"x", "dir.old/name", "dir.x.old/name"},
      {"x", "name", "name.x"},       {"x", "", ".x"},
      {"", "a/b.wav", "a/b.wav"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    InsertSuffix(c.suffix, &path);
    EXPECT_EQ(path, c.result) << c.path;
  }
}

// An empty path becomes "/", and a trailing backslash also counts as a separator.
TEST(IoUtilsTest, AppendSeparatorIfMissing) {
  for (const auto& c : std::vector<std::pair<std::string, std::string>>{
           {"", "/"}, {"a", "a/"}, {"a/", "a/"}, {"a\\", "a\\"}}) {
    std::string path = c.first;
    AppendSeparatorIfMissing('/', &path);
    EXPECT_EQ(path, c.second);
  }
}

// The width is the digit count of `total`: 10 gives two digits, 150 gives three. An index wider
// than that is printed in full ("take_1234").
TEST(IoUtilsTest, NumberedName) {
  EXPECT_EQ(NumberedName("take", 3, 1), "take");
  EXPECT_EQ(NumberedName("take", 3, 9), "take_3");
  EXPECT_EQ(NumberedName("take", 3, 10), "take_03");
  EXPECT_EQ(NumberedName("take", 3, 150), "take_003");
  EXPECT_EQ(NumberedName("take", 1234, 150), "take_1234");
}

// With a list name, "in" gets a '/' and each listed entry gets ".wav". The output keeps only the
// stem "b", so "a/" is dropped. An empty input list makes the call fail.
TEST(IoUtilsTest, ExpandInputFilesFromAList) {
  std::vector<std::string> inputs = {"a/b"};
  std::vector<std::string> outputs;
  ASSERT_TRUE(ExpandInputFiles(nullptr, 0, "list", "in", ".wav", "out/",
                               ".lab", &inputs, &outputs, true));
  EXPECT_THAT(inputs, ElementsAre("in/a/b.wav"));
  EXPECT_THAT(outputs, ElementsAre("out/b.lab"));

  inputs.clear();
  EXPECT_FALSE(ExpandInputFiles(nullptr, 0, "list", "in", ".wav", "out",
                                ".lab", &inputs, &outputs, true));
}

// Command-line inputs ignore input_dir and input_ext. The empty output_dir yields bare names like
// "one.lab" rather than a leading '/'.
TEST(IoUtilsTest, ExpandInputFilesFromTheCommandLine) {
  char program[] = "tool";
  char first[] = "x/one.wav";
  char second[] = "two";
  char* argv[] = {program, first, second};
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  ASSERT_TRUE(ExpandInputFiles(argv, 3, "", "in", ".wav", "", ".lab", &inputs,
                               &outputs, true));
  EXPECT_THAT(inputs, ElementsAre("x/one.wav", "two"));
  EXPECT_THAT(outputs, ElementsAre("one.lab", "two.lab"));

  inputs.clear();
  outputs.clear();
  // argc 2 gives one input. With make_outputs false, outputs still get one entry, which is empty.
  ASSERT_TRUE(ExpandInputFiles(argv, 2, "", "", "", "out", ".lab", &inputs,
                               &outputs, false));
  EXPECT_THAT(outputs, ElementsAre(""));

  ScopedLogCapture log;
  inputs.clear();
  // argc 1 leaves only the program name, so there are no inputs. The logged error carries a
  // "[io_utils.cc:N]" prefix.
  EXPECT_FALSE(ExpandInputFiles(argv, 1, "", "in", ".wav", "out", ".lab",
                                &inputs, &outputs, true));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(MatchesRegex(
                  "\\[io_utils.cc:[0-9]+\\] No input files specified\n")));
}

TEST(IoUtilsTest, ReadAndWriteLines) {
  // Lines are stripped of surrounding whitespace. Blank and all-space lines are dropped, and "#
  // note" is kept by ReadLines.
  MemoryFileResource file("  one \n\n# note\ndir/two.wav\n  \n three");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadLines(&file, &lines));
  EXPECT_THAT(lines, ElementsAre("one", "# note", "dir/two.wav", "three"));
  file.Rewind();
  ASSERT_TRUE(ReadLinesSkippingComments(&file, &lines));
  EXPECT_THAT(lines, ElementsAre("one", "dir/two.wav", "three"));
  file.Rewind();
  std::set<std::string> items;
  // With stems, "dir/two.wav" becomes "two". The set sorts '#' before letters.
  ASSERT_TRUE(ReadStringSet(&file, &items, true));
  EXPECT_THAT(items, ElementsAre("# note", "one", "three", "two"));

  EXPECT_EQ(SaveToBytes([&](FileResource* out) {
              // WriteStringSet writes in set order, so {"d", "c"} comes out as "c\nd\n" after the
              // list lines.
              return WriteLines(out, {"b", "a"}) &&
                     WriteStringSet(out, {"d", "c"});
            }),
            "b\na\nc\nd\n");
  MemoryFileResource read_only("");
  ScopedLogCapture log;
  EXPECT_FALSE(WriteLines(&read_only, {"a"}));
  // No items means no write is attempted, so the call succeeds even on a resource that takes
  // nothing.
  EXPECT_TRUE(WriteLines(&read_only, {}));
}

TEST(IoUtilsTest, FileExistsAndDate) {
  EXPECT_TRUE(FileExists(LYRRA_TEST_SOURCE_DIR "/io_utils_test.cc"));
  EXPECT_FALSE(FileExists("no such file"));
  std::string date, time;
  GetDateAndTime(&date, &time);
  EXPECT_THAT(date, MatchesRegex("[0-9][0-9]/[A-Z][a-z][a-z]/[0-9][0-9]"));
  EXPECT_THAT(time, MatchesRegex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"));
  EXPECT_EQ(EmptyString(), "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
