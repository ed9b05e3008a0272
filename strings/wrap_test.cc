/*
 * Checks clipping and wrapping at whitespace, including the bounded search window and the room
 * kept for "...".
 */
#include "strings/wrap.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Strings = std::vector<std::string>;

TEST(WrapTest, ClipAtWhitespace) {
  // Blanks at offsets 5 and 14 of 30 bytes.
  std::string text = "aaaaa bbbbbbbb cccccccccccccccc";
  text.resize(30);
  // max_len 20 leaves a cut at 17; the blank at 14 is the last one there, so 14 bytes stay before
  // "...".
  ClipAtWhitespace(&text, 20);
  EXPECT_EQ("aaaaa bbbbbbbb...", text);

  std::string fits = "short";
  ClipAtWhitespace(&fits, 5);
  EXPECT_EQ("short", fits);
  std::string no_blank = "abcdefghij";
  ClipAtWhitespace(&no_blank, 8);
  EXPECT_EQ("abcde...", no_blank);
  std::string tiny = "abcdef";
  // With max_len 3 there is no room for "...", so the text is just cut; -1 is then taken as 0.
  ClipAtWhitespace(&tiny, 3);
  EXPECT_EQ("abc", tiny);
  ClipAtWhitespace(&tiny, -1);
  EXPECT_EQ("", tiny);
  // Only the last 12 bytes before max_len are searched for a blank.
  std::string far = "a bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
  ClipAtWhitespace(&far, 20);
  EXPECT_EQ("a bbbbbbbbbbbbbbb...", far);
}

TEST(WrapTest, WrapIntoLines) {
  Strings lines;
  WrapIntoLines("one two three four", 8, 0, &lines);
  EXPECT_EQ((Strings{"one two", " three", " four"}), lines);
  lines.clear();
  WrapIntoLines("one two three four", 8, 2, &lines);
  // The second line may be the last: its cut is 5, and the blank at its offset 0 is never tried,
  // so " three" is cut inside the word.
  EXPECT_EQ((Strings{"one two", " thre..."}), lines);
  lines.clear();
  WrapIntoLines("abc", 0, 0, &lines);
  EXPECT_TRUE(lines.empty());
  WrapIntoLines("", 5, 0, &lines);
  EXPECT_EQ((Strings{""}), lines);
}

}  // namespace
