/*
 * Checks escape handling, dropping of empty tokens, the set sinks and ByteSet bit storage, and
 * that a backslash delimiter is fatal.
 */
#include "strings/escaped_split.h"

#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Strings = std::vector<std::string>;

TEST(EscapedSplitTest, EscapesAndEmptyTokens) {
  const ByteSet comma(",");
  Strings tokens = {"old"};
  // The doubled comma makes an empty token, which is dropped here, and the trailing backslash
  // stays on "c".
  SplitWithEscapes("a\\,b,,c\\", comma, &tokens);
  EXPECT_EQ((Strings{"old", "a,b", "c\\"}), tokens);
  tokens.clear();
  SplitWithEscapesKeepEmpty("a\\,b,,c\\", comma, &tokens);
  EXPECT_EQ((Strings{"a,b", "", "c\\"}), tokens);
  tokens.clear();
  // An escaped backslash becomes one backslash; a backslash before y is kept.
  SplitWithEscapes("x\\\\,\\y", comma, &tokens);
  EXPECT_EQ((Strings{"x\\", "\\y"}), tokens);
  tokens.clear();
  SplitWithEscapesKeepEmpty("", comma, &tokens);
  EXPECT_EQ((Strings{""}), tokens);

  std::set<std::string> set;
  SplitWithEscapesToSet("b a;b", ByteSet(" ;"), &set);
  EXPECT_EQ((std::set<std::string>{"a", "b"}), set);
  std::unordered_set<std::string> hash_set;
  // The doubled ';' gives a dropped empty token, and the repeated "b" collapses, leaving two
  // entries.
  SplitWithEscapesToHashSet("b a;;b", ByteSet(" ;"), &hash_set);
  EXPECT_EQ(2u, hash_set.size());
}

TEST(EscapedSplitTest, ByteSet) {
  ByteSet set("a\xff");
  EXPECT_TRUE(set.Test('a'));
  EXPECT_TRUE(set.Test(0xff));
  EXPECT_FALSE(set.Test('b'));
  EXPECT_FALSE(set.Test(0));
  // 130 lands in the third 64-bit word and 0xff in the top bit of the last.
  set.Add(130);
  EXPECT_TRUE(set.Test(130));
}

TEST(EscapedSplitDeathTest, BackslashIsNoDelimiter) {
  Strings tokens;
  EXPECT_EXIT(SplitWithEscapes("a", ByteSet("\\"), &tokens),
              testing::ExitedWithCode(1),
              "Check failed: !delimiters.Test\\('\\\\\\\\'\\)\\\\ is not "
              "allowed as a delimiter.\n");
}

}  // namespace
