/*
 * Checks Regexp against literal expected match lists. Describe renders each match as
 * text@start..end, so a whole FindAll result compares in one assertion. The cases cover group
 * records for groups that did and did not take part, the leftmost-longest choice, the
 * character-sized step after empty matches in UTF-8 and in broken text, byte offsets, partial
 * against full matching, the empty state after a failed Init or Clear, and RegExpPartialMatch's
 * default options.
 */
#include "engine/common/core/regexp.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// "text@start..end" for each match, to compare whole lists at once.
std::vector<std::string> Describe(const std::vector<RegexpMatch>& matches) {
  // Each match is also checked against the invariants FindAll keeps: end = start + length, and the
  // text is length bytes.
  std::vector<std::string> described;
  for (const RegexpMatch& m : matches) {
    EXPECT_EQ(m.end, m.start + m.length);
    EXPECT_EQ(m.text.size(), static_cast<size_t>(m.length));
    described.push_back(m.text + "@" + std::to_string(m.start) + ".." +
                        std::to_string(m.end));
  }
  return described;
}

// If Init fails, the failure is reported and the list comes back empty, because an invalid Regexp
// leaves the empty vector as it was.
std::vector<std::string> FindAll(const std::string& pattern,
                                 const std::string& text) {
  Regexp regexp;
  EXPECT_TRUE(regexp.Init(pattern)) << pattern;
  std::vector<RegexpMatch> matches;
  regexp.FindAll(text, &matches);
  return Describe(matches);
}

TEST(RegexpTest, FindAllListsMatchesWithGroups) {
  Regexp regexp;
  ASSERT_TRUE(regexp.Init("a(b)?c"));
  EXPECT_EQ(regexp.NumGroups(), 1);
  std::vector<RegexpMatch> matches;
  regexp.FindAll("xacyabc", &matches);
  // "ac" ends at 3, so the next search starts there and finds "abc" at 4..7.
  EXPECT_THAT(Describe(matches), ElementsAre("ac@1..3", "abc@4..7"));

  // The group took no part in the first match.
  EXPECT_EQ(matches[0].num_groups, 1);
  EXPECT_THAT(matches[0].group_texts, ElementsAre(""));
  EXPECT_THAT(matches[0].group_starts, ElementsAre(-1));
  EXPECT_THAT(matches[0].group_ends, ElementsAre(-1));
  EXPECT_THAT(matches[1].group_texts, ElementsAre("b"));
  // In "xacyabc", the b sits at byte 5.
  EXPECT_THAT(matches[1].group_starts, ElementsAre(5));
  EXPECT_THAT(matches[1].group_ends, ElementsAre(6));
}

TEST(RegexpTest, MatchesAreLeftmostLongest) {
  // Leftmost-first matching would stop at "a"; leftmost-longest takes "ab".
  EXPECT_THAT(FindAll("a|ab", "ab"), ElementsAre("ab@0..2"));
  // Laziness has no effect: the longest match still wins.
  EXPECT_THAT(FindAll("a*?", "aa"), ElementsAre("aa@0..2", "@2..2"));
}

// For b* over "\xC3\xA9" "b\xE2\x82\xAC" (2 + 1 + 3 bytes), the empty match at 0 steps 2 bytes to
// 2. Then b takes 2..3, the empty match at 3 steps 3 bytes to 6, and the empty match at 6 ends the
// search.
TEST(RegexpTest, FindAllStepsOverEmptyMatchesByCharacter) {
  // Empty text still gives one empty match at 0, and then the search stops.
  EXPECT_THAT(FindAll("x*", ""), ElementsAre("@0..0"));
  EXPECT_THAT(FindAll("a*", "baab"),
              ElementsAre("@0..0", "aa@1..3", "@3..3", "@4..4"));
  // Offsets are bytes, and no search starts inside a character.
  EXPECT_THAT(FindAll("b*", "\xC3\xA9" "b\xE2\x82\xAC"),
              ElementsAre("@0..0", "b@2..3", "@3..3", "@6..6"));
  // A broken sequence at the end does not step past the text.
  EXPECT_THAT(FindAll("z*", "\xE2\x82"), ElementsAre("@0..0", "@2..2"));
}

TEST(RegexpTest, OffsetsCountBytesOfUtf8Text) {
  // "a" fills byte 0 and each euro sign takes 3 bytes, so two of them span 1..7.
  EXPECT_THAT(FindAll("\xE2\x82\xAC+", "a\xE2\x82\xAC\xE2\x82\xAC" "b"),
              ElementsAre("\xE2\x82\xAC\xE2\x82\xAC@1..7"));
  // Dot matches one character, not one byte.
  EXPECT_THAT(FindAll("^.$", "\xC3\xA9"), ElementsAre("\xC3\xA9@0..2"));
}

TEST(RegexpTest, PartialAndFullMatch) {
  Regexp regexp;
  ASSERT_TRUE(regexp.Init("abc"));
  EXPECT_TRUE(regexp.PartialMatch("abcd"));
  EXPECT_FALSE(regexp.FullMatch("abcd"));
  EXPECT_TRUE(regexp.FullMatch("abc"));
  EXPECT_FALSE(regexp.PartialMatch("ab"));
}

TEST(RegexpTest, FailedInitLeavesRegexpEmpty) {
  ScopedLogCapture log;
  Regexp regexp;
  ASSERT_TRUE(regexp.Init("abc"));
  // The failed compile also drops the earlier "abc".
  EXPECT_FALSE(regexp.Init("("));
  // The message is Init's own log line, with RE2's error text after " : ".
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Error in compiling regexp '(' : ")));
  EXPECT_FALSE(regexp.IsValid());
  EXPECT_EQ(regexp.NumGroups(), -1);
  EXPECT_FALSE(regexp.PartialMatch("abc"));
  EXPECT_FALSE(regexp.FullMatch("abc"));

  // An invalid Regexp leaves the output untouched.
  std::vector<RegexpMatch> matches(2);
  // Two default entries show that FindAll returns before clearing the output.
  regexp.FindAll("abc", &matches);
  EXPECT_EQ(matches.size(), 2u);
}

TEST(RegexpTest, SecondInitReplacesPattern) {
  Regexp regexp;
  ASSERT_TRUE(regexp.Init("a"));
  // The second pattern replaces the first, and the group count follows it.
  ASSERT_TRUE(regexp.Init("(b)(c)"));
  EXPECT_EQ(regexp.NumGroups(), 2);
  EXPECT_FALSE(regexp.PartialMatch("a"));
  EXPECT_TRUE(regexp.PartialMatch("bc"));
  regexp.Clear();
  EXPECT_FALSE(regexp.IsValid());
}

TEST(RegExpPartialMatchTest, UsesDefaultOptions) {
  EXPECT_TRUE(RegExpPartialMatch("b+", "abbc"));
  // ^ anchors at the start of the text, and "abbc" starts with a.
  EXPECT_FALSE(RegExpPartialMatch("^b", "abbc"));
  // A pattern that does not compile gives false.
  EXPECT_FALSE(RegExpPartialMatch("(", "("));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
