/*
 * Checks the utilities of util.h on small literal inputs, writing each expected pointer as an
 * offset into its input so that both the match and its start are pinned. The death test runs each
 * precondition check in a child process and matches its exact message and exit code 1;
 * out-parameters are preset where a test shows whether a call overwrites them.
 */
#include "strings/util.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Strings = std::vector<std::string>;

TEST(StringUtilTest, PrefixesAndSuffixes) {
  const char* s = "Hello.TXT";
  EXPECT_EQ(s + 5, SkipPrefix(s, 9, "Hello", 5));
  EXPECT_EQ(nullptr, SkipPrefix(s, 9, "hello", 5));
  EXPECT_EQ(s + 5, SkipPrefixCaseless(s, 9, "hELLO", 5));
  EXPECT_EQ(nullptr, SkipPrefix(s, 3, "Hello", 5));
  EXPECT_EQ(s + 5, FindSuffix(s, 9, ".TXT", 4));
  EXPECT_EQ(nullptr, FindSuffix(s, 9, ".txt", 4));
  EXPECT_EQ(s + 5, FindSuffixCaseless(s, 9, ".txt", 4));
  EXPECT_EQ(s + 5, FindSuffixCaselessC(s, ".tXt"));
  EXPECT_EQ(nullptr, FindSuffixCaselessC("a", "ba"));
}

TEST(StringUtilTest, Searches) {
  const char* h = "abcABCabc";
  // h + 1 is "bcABCabc"; "abc" sits at its offset 5 and ends at byte 8, so a length of 8 finds it
  // at h + 6 and a length of 7 does not.
  EXPECT_EQ(h + 6, FindWithinLength(h + 1, "abc", 8));
  EXPECT_EQ(nullptr, FindWithinLength(h + 1, "abc", 7));
  EXPECT_EQ(h, FindWithinLength(h, "", 0));
  EXPECT_EQ(h + 3, FindCaselessWithinLength(h + 1, "aBc", 8));
  EXPECT_EQ(h + 1, FindCaseless(h + 1, "BCA"));
  EXPECT_EQ(nullptr, FindCaseless(h, "abd"));

  const char* text = "x A-b.C y";
  // A, b and C lie at offsets 2, 4 and 6, with '-' and '.' skipped; "--" has no letters or digits
  // and matches at once, and "cy" spans C and y across the blank.
  EXPECT_EQ(text + 2, FindAlnumCaseless(text, "abc"));
  EXPECT_EQ(text + 2, FindAlnumCaseless(text, "a b-C"));
  EXPECT_EQ(text, FindAlnumCaseless(text, "--"));
  EXPECT_EQ(nullptr, FindAlnumCaseless(text, "abcd"));
  EXPECT_EQ(text + 6, FindAlnumCaseless(text, "cy"));

  const char* ctx = "a:b key:Val";
  // "KEY" folds to "key" at 4, ':' is at 7 and 'V' at 8, so the match needs 9 bytes and fails for
  // n = 8.
  EXPECT_EQ(ctx + 4, FindCharWithContext(ctx, "KEY", ':', "v", 11));
  EXPECT_EQ(ctx + 1, FindCharWithContext(ctx, nullptr, ':', nullptr, 11));
  EXPECT_EQ(nullptr, FindCharWithContext(ctx, "key", ':', "vx", 11));
  EXPECT_EQ(nullptr, FindCharWithContext(ctx, "key", ':', "v", 8));

  const char* words = "  foo bar  foobar baz";
  // Tokens start at 2, 6, 11 and 18; "foo" at 2 is not "foobar", and "ba" is only a prefix of
  // tokens.
  EXPECT_EQ(words + 11, FindDelimitedWord(words, "foobar", ' '));
  EXPECT_EQ(words + 18, FindDelimitedWord(words, "baz", ' '));
  EXPECT_EQ(nullptr, FindDelimitedWord(words, "ba", ' '));
  EXPECT_EQ(words, FindDelimitedWord(words, "", ' '));
  EXPECT_EQ(nullptr, FindDelimitedWord(nullptr, "x", ' '));

  const char* abc = "a,b,c";
  // Commas sit at 1 and 3; the "or last" form falls back to 3 when n is 0 or too large.
  EXPECT_EQ(abc + 3, FindNthChar(abc, ',', 2));
  EXPECT_EQ(nullptr, FindNthChar(abc, ',', 3));
  EXPECT_EQ(abc, FindNthChar(abc, ',', 0));
  EXPECT_EQ(nullptr, FindNthChar("", ',', 1));
  EXPECT_EQ(nullptr, FindNthChar(nullptr, ',', 1));
  EXPECT_EQ(abc + 3, FindNthCharOrLast(abc, ',', 3));
  EXPECT_EQ(abc + 1, FindNthCharOrLast(abc, ',', 1));
  EXPECT_EQ(abc + 3, FindNthCharOrLast(abc, ',', 0));
  EXPECT_EQ(nullptr, FindNthCharOrLast(abc, ';', 1));
  EXPECT_EQ(3u, FindNthCharPosition(abc, ',', 2));
  EXPECT_EQ(StringPiece::npos, FindNthCharPosition(abc, ',', 0));
  EXPECT_EQ(3u, FindNthCharFromEnd(abc, ',', 1));
  EXPECT_EQ(1u, FindNthCharFromEnd(abc, ',', 2));
  EXPECT_EQ(StringPiece::npos, FindNthCharFromEnd(abc, ',', 0));
  EXPECT_EQ(StringPiece::npos, FindNthCharFromEnd(abc, ',', 3));

  EXPECT_EQ(3, CountOccurrences("aaaa", "aa"));
  EXPECT_EQ(0, CountOccurrences("", "a"));
  EXPECT_TRUE(IsAscii("abc\x7f", 4));
  EXPECT_FALSE(IsAscii("a\x80", 2));
}

TEST(StringUtilDeathTest, PreconditionChecks) {
  // Each message gives the checked expression and then its values, escaped because the pattern is
  // a regular expression.
  EXPECT_EXIT(CountOccurrences("a", ""), testing::ExitedWithCode(1),
              "Check failed: substring.length\\(\\)>0 0>0\n");
  EXPECT_EXIT(NextWhitespaceToken("a", nullptr), testing::ExitedWithCode(1),
              "^FATAL: Check failed: end_ptr != NULL: precondition violated\n$");
  char buf[2];
  EXPECT_EXIT(PutTwoDigits(100, buf), testing::ExitedWithCode(1),
              "Check failed: i<100 100<100\n");
  EXPECT_EXIT(PutTwoDigits(-1, buf), testing::ExitedWithCode(1),
              "Check failed: i>=0 -1>=0\n");
  std::string s = "abc";
  EXPECT_EXIT(InsertAtPositions(&s, {1, 4}, "-"), testing::ExitedWithCode(1),
              "Check failed: pos<=s_len 4<=3\n");
  EXPECT_EXIT(InsertAtPositions(&s, {2, 1}, "-"), testing::ExitedWithCode(1),
              "Check failed: pos>=last_pos 1>=2\n");
  Strings v = {"a", "b", "c"};
  EXPECT_EXIT(RemoveStrings(&v, {2, 1}), testing::ExitedWithCode(1),
              "Check failed: indices\\[lcv-1\\]<indices\\[lcv\\] 2<1\n");
}

TEST(StringUtilTest, TokensAndLines) {
  // text must be writable, as each delimiter found becomes a NUL; ";;" yields one empty token, and
  // the cursor ends null after "c".
  char text[] = "a,b;;c";
  char* cursor = text;
  Strings tokens;
  while (char* token = SeparateNextToken(&cursor, ",;")) tokens.push_back(token);
  EXPECT_EQ((Strings{"a", "b", "", "c"}), tokens);
  EXPECT_EQ(nullptr, cursor);

  const char* end = nullptr;
  const char* ws = "  ab\tc";
  EXPECT_EQ(ws + 2, NextWhitespaceToken(ws, &end));
  EXPECT_EQ(ws + 4, end);
  // With no token the result is null and end keeps this preset value.
  end = ws;
  EXPECT_EQ(nullptr, NextWhitespaceToken(" \t", &end));
  EXPECT_EQ(ws, end);

  const char* id = "_a1+";
  EXPECT_EQ(id + 3, SkipIdentifier(id));
  EXPECT_EQ(nullptr, SkipIdentifier("1a"));
  EXPECT_TRUE(IsIdentifier("x_9"));
  EXPECT_FALSE(IsIdentifier("x-9"));
  EXPECT_FALSE(IsIdentifier(""));

  // "\r\n" is one 2-byte break; a lone "\r" is 1 byte, and with no break the result is the empty
  // piece just past the end.
  const StringPiece crlf("ab\r\ncd");
  EXPECT_EQ(crlf.data() + 2, FindLineBreak(crlf).data());
  EXPECT_EQ(2, FindLineBreak(crlf).size());
  const StringPiece cr("ab\r");
  EXPECT_EQ(cr.data() + 2, FindLineBreak(cr).data());
  EXPECT_EQ(1, FindLineBreak(cr).size());
  const StringPiece none("ab");
  EXPECT_EQ(none.data() + 2, FindLineBreak(none).data());
  EXPECT_EQ(0, FindLineBreak(none).size());
  EXPECT_EQ(1, FindLineBreak("\n\r").size());

  FILE* f = tmpfile();
  ASSERT_NE(nullptr, f);
  fputs("one\ntwo\xff" "three", f);
  rewind(f);
  std::string line;
  // The delimiter is consumed, not stored; the last read hits end of file without one, returns
  // false and still leaves "three".
  EXPECT_TRUE(ReadDelimitedLine(f, &line, '\n'));
  EXPECT_EQ("one", line);
  EXPECT_TRUE(ReadDelimitedLine(f, &line, '\xff'));
  EXPECT_EQ("two", line);
  EXPECT_FALSE(ReadDelimitedLine(f, &line, '\n'));
  EXPECT_EQ("three", line);
  fclose(f);
}

TEST(StringUtilTest, ReplaceAndInsert) {
  EXPECT_EQ("xbcabc", ReplaceSubstrings("abcabc", "a", "x", false));
  EXPECT_EQ("xbcxbc", ReplaceSubstrings("abcabc", "a", "x", true));
  EXPECT_EQ("abc", ReplaceSubstrings("abc", "", "x", true));
  std::string out = "pre:";
  // The output is appended after "pre:"; "aa" is replaced at 0 and the trailing single "a" cannot
  // match.
  ReplaceSubstringsInto("aaa", "aa", "b", true, &out);
  EXPECT_EQ("pre:ba", out);

  std::string s = "aaaa";
  EXPECT_EQ(2, ReplaceAllSubstrings("aa", "b", &s));
  EXPECT_EQ("bb", s);
  EXPECT_EQ(0, ReplaceAllSubstrings("x", "y", &s));
  EXPECT_EQ(0, ReplaceAllSubstrings("", "y", &s));
  EXPECT_EQ("bb", s);

  s = "abc";
  // Positions index the original "abc": one dash before 'a', two before 'b' from the repeated 1,
  // and one at 3, the end.
  InsertAtPositions(&s, {0, 1, 1, 3}, "-");
  EXPECT_EQ("-a--bc-", s);
  InsertAtPositions(&s, {}, "-");
  EXPECT_EQ("-a--bc-", s);

  struct Periodic {
    const char* in;
    int width;
    const char* out;
  } periodic[] = {{"abcdef", 2, "ab-cd-ef"}, {"abcde", 2, "ab-cd-e"},
                  {"ab", 2, "ab"},           {"abc", 0, "abc"},
                  {"", 1, ""},               {"abc", 1, "a-b-c"}};
  // No dash goes at the very end, so "abcde" ends in "e" and "ab" with width 2 gets none; width 0
  // inserts nothing.
  for (const Periodic& p : periodic) {
    s = p.in;
    InsertPeriodically(&s, p.width, "-");
    EXPECT_EQ(p.out, s) << p.in << " " << p.width;
  }

  s = "x";
  AppendBytes(&s, "yz", 2);
  AppendBytes(&s, nullptr, 0);
  EXPECT_EQ("xyz", s);
  EXPECT_EQ(std::string("ab\0", 3), StringWithTerminator("ab", 2));
  EXPECT_EQ(std::string("a\x00", 2), IncrementLastByte("a\xff", 2));
  EXPECT_EQ("ac", IncrementLastByte("ab", 2));
  EXPECT_EQ("", IncrementLastByte("", 0));
}

TEST(StringUtilTest, SeparatorBetween) {
  struct Case {
    const char* start;
    const char* limit;
    const char* out;
  } cases[] = {{"abcd", "abzz", "abd"}, {"abc", "abd", "abc"},
               {"ab", "ab", "ab"},      {"", "b", ""},
               {"abcd", "abd", "abcd"},  // "abd" is not below the limit
               {"abcd", "c", "b"},        {"ax1", "az", "ay"}};
  // Each expectation is start cut after its first byte differing from limit, with that byte raised
  // by one, when that is below limit, else start: "abcd" and "c" give "b", while for "abcd" and
  // "abd" the candidate "abd" equals limit.
  for (const Case& c : cases) {
    std::string out = "junk";
    SeparatorBetween(c.start, c.limit, &out);
    EXPECT_EQ(c.out, out) << c.start << " " << c.limit;
  }
}

TEST(StringUtilTest, CopiesAndFormatting) {
  std::unique_ptr<char[]> copy(CopyToNewArray("abc", 5));
  // n = 5 yields 6 bytes, the last three zero; unique_ptr<char[]> frees with delete[], matching
  // the new[] allocation.
  EXPECT_EQ(0, memcmp(copy.get(), "abc\0\0\0", 6));
  copy.reset(CopyToNewArray("abcdef", 2));
  EXPECT_STREQ("ab", copy.get());
  copy.reset(CopyStringToNewArray("xyz"));
  EXPECT_STREQ("xyz", copy.get());
  EXPECT_EQ(nullptr, CopyToNewArray(nullptr, 3));
  EXPECT_EQ(nullptr, CopyStringToNewArray(nullptr));

  char buf[8];
  // "123" with its NUL needs exactly 4 bytes and fits; "1234" needs 5, so the result is 0.
  EXPECT_EQ(3, BoundedFormat(buf, 4, "%d", 123));
  EXPECT_STREQ("123", buf);
  EXPECT_EQ(0, BoundedFormat(buf, 4, "%d", 1234));
  PutTwoDigits(7, buf);
  EXPECT_EQ(0, memcmp(buf, "07", 2));
}

TEST(StringUtilTest, FormatRfc1123Time) {
  char buf[40];
  EXPECT_EQ(buf, FormatRfc1123Time(784111777, buf));
  EXPECT_STREQ("Sun, 06 Nov 1994 08:49:37 GMT", buf);
  FormatRfc1123Time(-1, buf);
  EXPECT_STREQ("Wed, 31 Dec 1969 23:59:59 GMT", buf);
  FormatRfc1123Time(253402300800, buf);  // year 10000
  EXPECT_STREQ("Invalid:253402300800", buf);
  FormatRfc1123Time(-62167219201, buf);  // year -1
  EXPECT_STREQ("Invalid:-62167219201", buf);
  // Zero means now, which varies, so only the length and the " GMT" tail at offset 25 are checked.
  FormatRfc1123Time(0, buf);
  EXPECT_EQ(29u, strlen(buf));
  EXPECT_STREQ(" GMT", buf + 25);
}

TEST(StringUtilTest, RemoveStrings) {
  Strings v = {"a", "b", "c", "d"};
  RemoveStrings(&v, {1});
  EXPECT_EQ((Strings{"a", "d", "c"}), v);
  v = {"a", "b", "c", "d", "e"};
  // Removing indices 0 and 3 of five leaves "e" in front, with "b" and "c" in place.
  RemoveStrings(&v, {0, 3});
  EXPECT_EQ((Strings{"e", "b", "c"}), v);
  RemoveStrings(&v, {});
  EXPECT_EQ(3u, v.size());
}

}  // namespace
