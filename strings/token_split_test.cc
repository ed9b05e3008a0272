/*
 * Exercises the cursor readers, in-place splitting, leading-list reading and range parsing from
 * strings/token_split.h. The number cases fix where the cursor ends and what value is stored on
 * success and on failure. The range cases start each output at -1, so any write shows.
 */
#include "strings/token_split.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(TokenSplitTest, NumberTokens) {
  const char* text = "12,34";
  const char* cursor = text;
  int32_t v = 0;
  EXPECT_TRUE(SplitOneDecimalInt32Token(&cursor, ",", &v));
  EXPECT_EQ(12, v);
  // After "12," the cursor sits past the comma, three bytes in; after the last token it is null,
  // and further reads fail.
  EXPECT_EQ(text + 3, cursor);
  EXPECT_TRUE(SplitOneDecimalInt32Token(&cursor, ",", &v));
  EXPECT_EQ(34, v);
  EXPECT_EQ(nullptr, cursor);
  EXPECT_FALSE(SplitOneDecimalInt32Token(&cursor, ",", &v));

  struct Case {
    const char* text;
    bool (*reader)(const char**, const char*, int32_t*);
    bool ok;
    int32_t value;
  } cases[] = {
      {"12x", SplitOneDecimalInt32Token, false, 12},
      {" 7", SplitOneDecimalInt32Token, true, 7},
      {"0x1f", SplitOneInt32Token, true, 31},
      {"010", SplitOneInt32Token, true, 8},
      {"0x1f", SplitOneDecimalInt32Token, false, 0},
      {"x", SplitOneDecimalInt32Token, false, 0},
      {"99999999999", SplitOneInt32Token, true, INT32_MAX},
  };
  for (const Case& c : cases) {
    cursor = c.text;
    // Resetting v shows what the reader stored even on failure: the prefix 12 for "12x", and 0
    // where nothing converts. The out-of-range "99999999999" becomes INT32_MAX and still counts as
    // success.
    v = -1;
    EXPECT_EQ(c.ok, c.reader(&cursor, ",", &v)) << c.text;
    EXPECT_EQ(c.value, v) << c.text;
    if (!c.ok) {
      EXPECT_EQ(c.text, cursor);
    }
  }

  cursor = "ff;1e3 ";
  uint64_t u = 0;
  EXPECT_TRUE(SplitOneHexUint64Token(&cursor, ";", &u));
  EXPECT_EQ(255u, u);
  double d = 0;
  // The trailing space is a delimiter, so the cursor ends on the empty string, not null.
  EXPECT_TRUE(SplitOneDoubleToken(&cursor, " ", &d));
  EXPECT_EQ(1000.0, d);
  EXPECT_STREQ("", cursor);
  cursor = "4294967295|-5";
  uint32_t u32 = 0;
  int i = 0;
  EXPECT_TRUE(SplitOneDecimalUint32Token(&cursor, "|", &u32));
  EXPECT_EQ(UINT32_MAX, u32);
  EXPECT_TRUE(SplitOneIntToken(&cursor, "|", &i));
  EXPECT_EQ(-5, i);
}

TEST(TokenSplitTest, StringTokens) {
  const char* cursor = "a;b";
  EXPECT_EQ("a", SplitOneStringToken(&cursor, ";"));
  EXPECT_EQ("b", SplitOneStringToken(&cursor, ";"));
  EXPECT_EQ(nullptr, cursor);
  EXPECT_EQ("", SplitOneStringToken(&cursor, ";"));
  cursor = "a b,c";
  EXPECT_EQ("a", SplitOneStringToken(&cursor, ", "));
  EXPECT_EQ("b", SplitOneStringToken(&cursor, ", "));
  cursor = "abc";
  // An empty delimiter set matches nothing, so the whole text is one token.
  EXPECT_EQ("abc", SplitOneStringToken(&cursor, ""));
  EXPECT_EQ(nullptr, cursor);
}

TEST(TokenSplitTest, CharPointers) {
  char text[] = "a,,b";
  std::vector<char*> out;
  SplitToCharPointers(text, ",", &out, false);
  ASSERT_EQ(3u, out.size());
  EXPECT_STREQ("", out[1]);
  EXPECT_STREQ("b", out[2]);
  char text2[] = ",x,";
  std::vector<const char*> kept;
  SplitToCharPointers(text2, ",", &kept, true);
  ASSERT_EQ(1u, kept.size());
  EXPECT_STREQ("x", kept[0]);
  SplitToCharPointers(nullptr, ",", &kept, true);
  EXPECT_EQ(1u, kept.size());
}

TEST(TokenSplitTest, LeadingListsAndRanges) {
  std::vector<int32_t> list;
  const char* text = " 1 22\t-3,4";
  // Reading stops at the comma after -3, eight bytes in, because a number must be followed by
  // whitespace for reading to go on.
  EXPECT_EQ(text + 8, ReadLeadingInt32List(text, &list));
  EXPECT_EQ((std::vector<int32_t>{1, 22, -3}), list);
  std::vector<int64_t> list64;
  const char* words = "x 1";
  EXPECT_EQ(words, ReadLeadingInt64List(words, &list64));
  EXPECT_TRUE(list64.empty());
  const char* trailing = "5 ";
  // The return points at the space after 5, where the next conversion found nothing.
  EXPECT_EQ(trailing + 1, ReadLeadingInt64List(trailing, &list64));

  // Whitespace ends a form, so "3-7 rest" succeeds, but a text that starts with whitespace sets
  // nothing.
  struct Case {
    const char* text;
    bool ok;
    int from;
    int to;
  } cases[] = {
      {"3-7", true, 3, 7},  {"3-", true, 3, -1},  {"-7", true, -1, 7},
      {"3", true, 3, -1},   {"3x", false, -1, -1}, {"", true, -1, -1},
      {" 3", true, -1, -1}, {"-", true, -1, -1},  {"3-7x", false, -1, -1},
      {"3-7 rest", true, 3, 7}, {"-x", false, -1, -1},
  };
  for (const Case& c : cases) {
    int from = -1, to = -1;
    EXPECT_EQ(c.ok, ParseIntRange(c.text, &from, &to)) << c.text;
    EXPECT_EQ(c.from, from) << c.text;
    EXPECT_EQ(c.to, to) << c.text;
  }
  int from = -1, to = -1;
  EXPECT_TRUE(ParseIntRange(nullptr, &from, &to));
}

}  // namespace
