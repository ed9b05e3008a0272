/*
 * Checks MatchPattern against a table covering empty texts and patterns, anchoring at both ends,
 * '?' needing exactly one byte, case sensitivity, the "*run*" substring path and backtracking
 * after stars. It then checks that PattMatchQuestion answers yes when any of its patterns matches.
 */
#include "engine/hmm/labels/patt_match_question.h"

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

TEST(MatchPatternTest, Table) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  // "a*?b" against "ab" fails because '?' still needs a byte of its own after the star; "*?*?*"
  // needs at least two bytes.
  const Case cases[] = {
      {"", "", true},          {"a", "", false},
      {"", "*", true},         {"abc", "*", true},
      {"", "**", true},        {"abc", "**", true},
      {"abc", "a?c", true},    {"ac", "a?c", false},
      {"abbc", "a?c", false},  {"ab", "ab", true},
      {"abc", "ab", false},    {"abc", "ab*", true},
      {"xab", "ab*", false},   {"abcd", "*ab*", true},
      {"xxab", "*ab*", true},  {"xabx", "*ab*", true},
      {"a", "*ab*", false},    {"", "*ab*", false},
      {"xaXbx", "*a?b*", true}, {"ab", "*a?b*", false},
      {"aXb", "*a?b*", true},  {"Abc", "abc", false},
      {"abc", "*B*", false},   {"^a-b+c=", "*-b+*", true},
      {"^a-b+c=", "^a-*", true}, {"x^a-b+c=", "^a-*", false},
      {"aaa", "*a*a*a*", true}, {"aa", "*a*a*a*", false},
      {"abcbc", "a*bc", true}, {"abcbd", "a*bc", false},
      {"aXbYc", "a*b?c", true}, {"ab", "a*?b", false},
      {"axb", "a*?b", true},   {"ab", "*?*?*", true},
      {"a", "*?*?*", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchPattern(c.text, c.pattern), c.match)
        << "text '" << c.text << "' pattern '" << c.pattern << "'";
  }
}

TEST(PattMatchQuestionTest, AnswersWhenAnyPatternMatches) {
  const std::string label = "^a-b+c=";
  const PattMatchPredictee predictee(&label);
  // A question with no patterns answers false, and Name returns the name unchanged.
  EXPECT_FALSE(PattMatchQuestion("none", {}).Answer(predictee));
  EXPECT_TRUE(
      PattMatchQuestion("q", {"*-x+*", "*-b+*"}).Answer(predictee));
  EXPECT_FALSE(PattMatchQuestion("q", {"*-x+*", "*-y+*"}).Answer(predictee));
  EXPECT_EQ(PattMatchQuestion("q", {}).Name(), "q");
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
