/*
 * Checks both splitting families against table cases and in-place examples, and that a null output
 * vector ends the process with the message each form logs.
 */
#include "strings/bracket_split.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Strings = std::vector<std::string>;

Strings ToStrings(const std::vector<StringPiece>& pieces) {
  Strings strings;
  for (StringPiece piece : pieces) strings.push_back(piece.ToString());
  return strings;
}

TEST(BracketSplitTest, Pieces) {
  struct Case {
    const char* text;
    const char* pairs;
    bool escapes;
    bool ok;
    // Pieces are expected even when ok is false: the walk stops early but keeps what it cut, so
    // "(a],b)" stays one whole piece.
    Strings pieces;
  } cases[] = {
      {"f(a,b),c", "()", false, true, {"f(a,b)", "c"}},
      {"a)b", "()", false, false, {"a)b"}},
      {"f(a", "()", false, false, {"f(a"}},
      {"\"a,b\",c", "\"", false, true, {"\"a,b\"", "c"}},
      {"[a(,)],{b,[c]},", "()[]{}", false, true, {"[a(,)]", "{b,[c]}", ""}},
      {"(a],b)", "()[]", false, false, {"(a],b)"}},
      {"a\\,b,c", "()", true, true, {"a\\,b", "c"}},
      {"\\(a,b", "()", true, true, {"\\(a", "b"}},
      {"a,b", "", false, true, {"a", "b"}},
  };
  for (const Case& c : cases) {
    std::vector<StringPiece> pieces;
    const bool ok =
        c.escapes ? SplitOutsideBracketsWithEscapes(c.text, ',', c.pairs, &pieces)
                  : SplitOutsideBrackets(c.text, ',', c.pairs, &pieces);
    EXPECT_EQ(c.ok, ok) << c.text;
    EXPECT_EQ(c.pieces, ToStrings(pieces)) << c.text;
  }
}

TEST(BracketSplitTest, InPlace) {
  char line[] = "f(a,b),c";
  std::vector<char*> cols;
  EXPECT_EQ(nullptr, SplitLineOutsideBrackets(line, ',', "()", &cols));
  EXPECT_EQ((Strings{"f(a,b)", "c"}), Strings(cols.begin(), cols.end()));
  char unmatched[] = "a,b)c";
  cols.clear();
  // The return points at ')' at offset 3, while "a" was already cut off by the comma before it.
  EXPECT_EQ(unmatched + 3, SplitLineOutsideBrackets(unmatched, ',', "()", &cols));
  char open[] = "a,(b";
  cols.clear();
  // With '(' left open, the return is the terminating NUL at offset 4, and both pieces stay split.
  EXPECT_EQ(open + 4, SplitLineOutsideBrackets(open, ',', "()", &cols));
  EXPECT_EQ((Strings{"a", "(b"}), Strings(cols.begin(), cols.end()));
  char escaped[] = "a\\,b,c";
  cols.clear();
  // Empty pairs means no brackets, so only the escape keeps the first comma from splitting.
  EXPECT_EQ(nullptr, SplitLineOutsideBracketsWithEscapes(escaped, ',', "", &cols));
  EXPECT_EQ((Strings{"a\\,b", "c"}), Strings(cols.begin(), cols.end()));
}

// The two forms fail differently: the in-place one through CHECK, the view one through LOG(FATAL)
// with file, line and argument name.
TEST(BracketSplitDeathTest, NullResultIsFatal) {
  char line[] = "a";
  EXPECT_EXIT(SplitLineOutsideBrackets(line, ',', "()", nullptr),
              testing::ExitedWithCode(1), "^FATAL: Check failed: cols\n$");
  EXPECT_EXIT(SplitOutsideBrackets("a", ',', "()", nullptr),
              testing::ExitedWithCode(1),
              "^FATAL: File: .*bracket_split.cc line: [0-9]+ names: result\n$");
}

}  // namespace
