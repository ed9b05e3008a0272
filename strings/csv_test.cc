/*
 * Exercises splitting edge cases (spaces, quotes, empty and trailing fields, other delimiters) and
 * checks that a built line splits back into its fields.
 */
#include "strings/csv.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Strings = std::vector<std::string>;

// line is a by-value copy, so its buffer can be cut in place; the fields are copied into strings
// before it is destroyed.
Strings Split(std::string line, char delimiter) {
  std::vector<char*> cols;
  SplitCSVLineWithDelimiter(&line[0], delimiter, &cols);
  return Strings(cols.begin(), cols.end());
}

TEST(CsvTest, Split) {
  EXPECT_EQ((Strings{"a", "b \"c\"", "d", ""}),
            Split("a, \"b \"\"c\"\"\" ,d,", ','));
  // With ';' a quote is ordinary text and stays in the field.
  EXPECT_EQ((Strings{"\"b\"", "c"}), Split("\"b\";c", ';'));
  EXPECT_EQ((Strings{}), Split("", ','));
  EXPECT_EQ((Strings{"a", ""}), Split("a, ", ','));
  EXPECT_EQ((Strings{"", "x"}), Split(",x", ','));
  EXPECT_EQ((Strings{"x y"}), Split("  x y\t", ','));
  EXPECT_EQ((Strings{"q", "r"}), Split("\"q\"junk,r", ','));
  EXPECT_EQ((Strings{"a", "b"}), Split("a\tb", '\t'));

  Strings cols = {"old"};
  SplitCSVLineToStrings("1,\"2,3\"", ',', &cols);
  EXPECT_EQ((Strings{"old", "1", "2,3"}), cols);
}

TEST(CsvTest, BuildAndRoundTrip) {
  const Strings fields = {"x", "a,b", " y", "q\"", "", "\""};
  const std::string line = CSVLineFromFields(fields);
  // The empty field is written bare, and a lone quote becomes four quotes: the enclosing pair plus
  // the doubled one.
  EXPECT_EQ("x,\"a,b\",\" y\",\"q\"\"\",,\"\"\"\"", line);
  EXPECT_EQ(fields, Split(line, ','));
  std::string out;
  BuildCSVLineWithDelimiter({"a;b", "c"}, ';', &out);
  EXPECT_EQ("\"a;b\";c", out);
}

TEST(CsvDeathTest, OutputMustBeEmpty) {
  std::string out = "x";
  EXPECT_EXIT(BuildCSVLine({"a"}, &out), testing::ExitedWithCode(1),
              "^FATAL: Check failed: output->empty\\(\\)\n$");
}

}  // namespace
