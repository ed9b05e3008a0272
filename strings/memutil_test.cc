/*
 * Checks the memutil routines against hand-worked expectations. A table runs every substring
 * finder on the same cases. Single calls then cover case folding, spans, signed reverse search,
 * duplication, hex digits, and natural ordering in both loose and strict modes.
 */
#include "strings/memutil.h"

#include <cstdlib>
#include <cstring>

#include "gtest/gtest.h"

namespace {

TEST(MemutilTest, FindersAgree) {
  struct Case {
    const char* haystack;
    const char* needle;
    int expected;  // offset, -1 for none
  } cases[] = {
      {"", "", 0},          {"abc", "", 0},      {"ab", "abc", -1},
      {"abc", "abc", 0},    {"aab", "ab", 1},    {"abab", "bab", 1},
      {"abcabd", "abd", 3}, {"abc", "d", -1},    {"aaa", "aab", -1},
  };
  for (const Case& c : cases) {
    const size_t hl = strlen(c.haystack);
    const size_t nl = strlen(c.needle);
    // MemCaseFind can share each expectation because every table text is lowercase, so folding
    // changes nothing.
    for (auto* find : {MemFind, MemFindNaive, MemCaseFind}) {
      const char* hit = find(c.haystack, hl, c.needle, nl);
      EXPECT_EQ(c.expected, hit == nullptr ? -1 : hit - c.haystack)
          << c.haystack << " / " << c.needle;
    }
  }
  const char text[] = "xAbC";
  EXPECT_EQ(text + 1, MemCaseFind(text, 4, "aBc", 3));
  EXPECT_EQ(nullptr, MemFind(text, 4, "aBc", 3));
}

TEST(MemutilTest, CaseCompareAndSpans) {
  EXPECT_LT(MemCaseCompare("ABC", "abd", 3), 0);
  EXPECT_EQ(0, MemCaseCompare("ABC", "abd", 2));
  EXPECT_EQ(0, MemCaseCompare("x", "y", 0));
  // Byte 0xC8 folds to itself and, read as unsigned 200, is greater than 'a' (97).
  EXPECT_GT(MemCaseCompare("\xc8", "a", 1), 0);  // unsigned bytes

  EXPECT_EQ(3u, MemSpan("aabxa", 5, "ab"));
  EXPECT_EQ(2u, MemComplementSpan("xyaz", 4, "ab"));
  // n is 4, so the scan sees "xyz\0"; the NUL is in no set, so all four bytes count.
  EXPECT_EQ(4u, MemComplementSpan("xyz\0a", 4, "ab"));
  const char s[] = "xyab";
  EXPECT_EQ(s + 2, MemFindAnyOf(s, 4, "ba"));
  // Only "xy" is searched, so the 'a' and 'b' past n are not seen.
  EXPECT_EQ(nullptr, MemFindAnyOf(s, 2, "ba"));
}

TEST(MemutilTest, FindLastComparesSignedChars) {
  const char s[] = "a\xc8" "ba";
  EXPECT_EQ(s + 3, MemFindLast(s, 'a', 4));
  // The test expects byte 0xC8 to match -56 but not 200, as the header's signed-char rule states.
  EXPECT_EQ(nullptr, MemFindLast(s, 200, 4));
  EXPECT_EQ(s + 1, MemFindLast(s, -56, 4));
  EXPECT_EQ(nullptr, MemFindLast(s, 'z', 4));
}

TEST(MemutilTest, DuplicateAndHexDigits) {
  char* copy = MemDuplicate("ab\0c", 4);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(0, memcmp(copy, "ab\0c", 4));
  free(copy);
  EXPECT_TRUE(IsAllHexDigits("fF09", 4));
  EXPECT_FALSE(IsAllHexDigits("g", 1));
  EXPECT_TRUE(IsAllHexDigits("", 0));
  // A negative n checks nothing and yields true.
  EXPECT_TRUE(IsAllHexDigits("g", -1));
}

TEST(MemutilTest, NaturalOrder) {
  struct Case {
    const char* a;
    const char* b;
    int loose;
    int strict;
  } cases[] = {
      {"file2", "file10", -1, -1}, {"a01", "a1", 0, -1},
      {"a1", "a01", 0, 1},         {"abc", "abd", -1, -1},
      {"ab", "a", 1, 1},           {"", "", 0, 0},
      {"x9y", "x9z", -1, -1},      {"a0", "a", 1, 1},
      {"10", "9", 1, 1},           {"007b", "7a", 1, -1},
  };
  for (const Case& c : cases) {
    const size_t al = strlen(c.a), bl = strlen(c.b);
    EXPECT_EQ(c.loose, NaturalCompare(c.a, al, c.b, bl, false)) << c.a << " " << c.b;
    EXPECT_EQ(c.strict, NaturalCompare(c.a, al, c.b, bl, true)) << c.a << " " << c.b;
    EXPECT_EQ(c.loose == -1, NaturalLess(c.a, al, c.b, bl));
    EXPECT_EQ(c.strict == -1, NaturalLessStrict(c.a, al, c.b, bl));
  }
}

}  // namespace
