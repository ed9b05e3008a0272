/*
 * Table-driven checks of the trimming, erasing, replacing and prefix/suffix helpers from
 * strings/strip.h, plus a death test for a null argument. Each case copies its input into a fresh
 * buffer or string, applies one helper and compares the result, so the expectations also record
 * edge cases such as empty input, embedded NUL bytes and unmatched brackets.
 */
#include "strings/strip.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace {

using StringEdit = void (*)(std::string*);

// The expected results show that braces do not nest: an erase runs from a '{' to the first '}',
// and an unclosed '{' stays. An unclosed '<' drops everything after it, and a lone '>' stays.
TEST(StripTest, WhitespaceTrimming) {
  struct Case {
    StringEdit edit;
    const char* in;
    const char* out;
  } cases[] = {
      {RemoveExtraWhitespace, "  a \t b  ", "a b"},
      {RemoveExtraWhitespace, "a \tb", "a\tb"},
      {RemoveExtraWhitespace, " \n\t ", ""},
      {RemoveExtraWhitespace, "a", "a"},
      {RemoveExtraWhitespace, "", ""},
      {TrimWhitespace, " \ta b\r\n", "a b"},
      {TrimWhitespace, "   ", ""},
      {TrimTrailingWhitespace, " a \n", " a"},
      {TrimTrailingWhitespace, "  ", ""},
      {TrimLeadingWhitespace, " \ta ", "a "},
      {TrimLeadingWhitespace, "   ", ""},
      {EraseBraceSections, "x{y}z{w", "xz{w"},
      {EraseBraceSections, "{a{b}c}", "c}"},
      {EraseAngleTags, "a<b>c<d", "ac"},
      {EraseAngleTags, "a>b<c>", "a>b"},
      {EraseNulChars, "", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    c.edit(&s);
    EXPECT_EQ(c.out, s) << '"' << c.in << '"';
  }
  // The length argument keeps the embedded NUL in the string; the expected result holds only the
  // bytes before it.
  std::string with_nul(" a\0b", 4);
  TrimLeadingWhitespace(&with_nul);
  EXPECT_EQ("a", with_nul);
  std::string nuls("a\0b\0", 4);
  EraseNulChars(&nuls);
  EXPECT_EQ("ab", nuls);
  EXPECT_EQ("ac", AngleTagsErased("a<b>c"));

  // The pointer moves past leading whitespace and the length shrinks, so an all-blank span ends
  // with length 0.
  const char* p = "  ab \n";
  int len = 6;
  TrimWhitespaceSpan(&p, &len);
  EXPECT_EQ("ab", std::string(p, len));
  len = 2;
  p = "  ";
  TrimWhitespaceSpan(&p, &len);
  EXPECT_EQ(0, len);
  EXPECT_TRUE(IsAllWhitespace(" \t", 2));
  EXPECT_TRUE(IsAllWhitespace("x", 0));
  EXPECT_FALSE(IsAllWhitespace(" x", 2));
}

TEST(StripTest, CharsAndRuns) {
  std::string s = "--a-b--";
  EXPECT_EQ(2, TrimLeadingChars(&s, "-"));
  EXPECT_EQ(2, TrimTrailingChars(&s, "-+"));
  EXPECT_EQ("a-b", s);
  EXPECT_EQ(0, TrimLeadingChars(&s, ""));

  // Only one trailing "\n" or "\r\n" goes per call, and the return says whether one did; a lone
  // "\r" is kept.
  struct Chomp {
    const char* in;
    const char* out;
    bool chomped;
  } chomps[] = {{"x\r\n", "x", true}, {"\r", "\r", false},
                {"\n", "", true},     {"", "", false}, {"x\n\n", "x\n", true}};
  for (const Chomp& c : chomps) {
    std::string t = c.in;
    EXPECT_EQ(c.chomped, ChompNewline(&t)) << c.in;
    EXPECT_EQ(c.out, t);
  }

  s = "aaabaa";
  EXPECT_EQ(2, SqueezeRepeats(&s, 'a', 1));
  EXPECT_EQ("aaba", s);
  s = "aaa";
  EXPECT_EQ(2, SqueezeRepeats(&s, 'a', -5));
  EXPECT_EQ("a", s);

  // A run of bytes from the set shrinks to its first byte, and runs at either end vanish; an empty
  // set leaves the text alone.
  s = ", a,;b ,";
  CollapseRunsOfChars(&s, ", ;");
  EXPECT_EQ("a,b", s);
  s = "a  b";
  CollapseRunsOfChars(&s, "");
  EXPECT_EQ("a  b", s);
}

TEST(StripTest, EraseAndReplace) {
  char buf[] = "a-b-c";
  EXPECT_EQ(3, EraseChar(buf, '-'));
  EXPECT_STREQ("abc", buf);
  char span[] = {'x', 'y', 'x', 'z'};
  EXPECT_EQ(2, EraseCharN(span, 4, 'x'));
  EXPECT_EQ(0, memcmp(span, "yz", 2));
  EXPECT_EQ(0, EraseCharN(span, -1, 'x'));
  char chars[] = "a,b;c";
  EXPECT_EQ(3, EraseChars(chars, ",;"));
  EXPECT_STREQ("abc", chars);
  std::string s = "a,b;c";
  EXPECT_EQ(3, EraseCharsInString(&s, ",;"));
  EXPECT_EQ("abc", s);
  EXPECT_EQ(3, EraseCharsInString(&s, "z"));

  char r[] = "a,b;c";
  ReplaceChars(r, ",;", '_');
  EXPECT_STREQ("a_b_c", r);
  // The literal is split so the hex escape ends at \xff instead of also taking the following b as
  // a hex digit.
  char high[] = "a\xff" "b";
  ReplaceCharsN(high, 3, "\xff", '?');
  EXPECT_STREQ("a?b", high);
  s = "x.y";
  ReplaceCharsInString(&s, ".", '/');
  EXPECT_EQ("x/y", s);
}

TEST(StripTest, PrefixesAndSuffixes) {
  EXPECT_EQ("bar", DropPrefix("foobar", "foo"));
  EXPECT_EQ("foobar", DropPrefix("foobar", "bar"));
  EXPECT_EQ("", DropPrefix(StringPiece(), "x"));
  EXPECT_EQ("foo", DropSuffix("foobar", "bar"));
  std::string out;
  // On a miss, DropPrefixTo still writes the whole input to out.
  EXPECT_FALSE(DropPrefixTo("ab", "abc", &out));
  EXPECT_EQ("ab", out);
  EXPECT_TRUE(DropSuffixTo("ab", "b", &out));
  EXPECT_EQ("a", out);
}

TEST(StripDeathTest, RemoveExtraWhitespaceNeedsAString) {
  EXPECT_DEATH(RemoveExtraWhitespace(nullptr), "s != NULL");
}

}  // namespace
