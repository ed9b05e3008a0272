/*
 * Pins down the edge cases of each helper group with checks, many of them table-driven. The groups
 * are number formatting and parsing limits, quoting round trips, search and replace, cutting with
 * empty and absent separators, path-stripping modes, trimming, splitting with and without empty
 * pieces, and joining. Each table row prints its input on failure, so the failing case is named.
 */
#include "engine/common/core/string_util.h"

#include <map>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(StringUtilTest, NumbersToText) {
  EXPECT_EQ(IntToString(-2147483648), "-2147483648");
  EXPECT_EQ(Uint8ToString(255), "255");
  EXPECT_EQ(Uint32ToString(4294967295u), "4294967295");
  EXPECT_EQ(Int64ToString(-9000000000LL), "-9000000000");
  EXPECT_EQ(Uint64ToString(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(DoubleToString(1.5), "1.500000");
  EXPECT_EQ(FloatToStringWithPrecision(0.5f, 2), "0.50");
  EXPECT_EQ(FloatToScientificString(1500.0f), "1.500000e+03");
}

TEST(StringUtilTest, TextToNumbers) {
  EXPECT_EQ(StringToInt(" -12"), -12);
  // Values beyond 32 bits clamp to the int32 limits rather than wrapping.
  EXPECT_EQ(StringToInt("99999999999"), 2147483647);
  EXPECT_EQ(StringToInt("-99999999999"), -2147483647 - 1);
  // A text with no digits gives 0.
  EXPECT_EQ(StringToInt("abc"), 0);
  EXPECT_EQ(StringToLong("9000000000"), 9000000000LL);
  // strtod stops at the 'x' and returns what it had read.
  EXPECT_DOUBLE_EQ(StringToDouble("2.5x"), 2.5);
  EXPECT_FLOAT_EQ(StringToFloat("0.25"), 0.25f);

  // Each row states whether the text passes IsInt and IsDouble. The rows at the int32 limits and
  // one past each limit bound the range, while "" and "1e3" are texts that IsDouble accepts and
  // IsInt rejects.
  const struct {
    const char* text;
    bool is_int;
    bool is_double;
  } cases[] = {
      {"12", true, true},          {"-12", true, true},
      {"+12", true, true},         {"12.0", false, true},
      {"12a", false, false},       {"2147483647", true, true},
      {"-2147483648", true, true}, {"2147483648", false, true},
      {"-2147483649", false, true}, {"2147483646", true, true},
      {"", false, true},           {"1e3", false, true},
      {".5", false, true},         {"1e3x", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInt(c.text), c.is_int) << c.text;
    EXPECT_EQ(IsDouble(c.text), c.is_double) << c.text;
  }

  EXPECT_TRUE(StringToBool("TRUE"));
  EXPECT_TRUE(StringToBool("T"));
  EXPECT_FALSE(StringToBool("yes"));
  EXPECT_FALSE(StringToBool("1"));
}

TEST(StringUtilTest, Quoting) {
  const std::string original = "say \"hi\" \\ there";
  const std::string quoted = QuoteString(original);
  EXPECT_EQ(quoted, "\"say \\\"hi\\\" \\\\ there\"");
  // The outer quotes are removed before unescaping, which gives back the original.
  EXPECT_EQ(UnescapeString(quoted.substr(1, quoted.size() - 2)), original);
  // The backslash-n pair keeps its backslash, and the trailing backslash is dropped.
  EXPECT_EQ(UnescapeString("a\\nb\\"), "a\\nb");

  // A lone quote becomes empty, and a quote in the middle stays.
  const struct {
    const char* in;
    const char* out;
  } strip_cases[] = {{"\"abc", "abc"}, {"abc\"", "abc"}, {"\"abc\"", "abc"},
                     {"\"", ""},       {"a\"b", "a\"b"}, {"", ""}};
  for (const auto& c : strip_cases) {
    std::string text = c.in;
    StripQuotes(&text);
    EXPECT_EQ(text, c.out) << c.in;
  }

  // Each call removes one apostrophe, from the chosen end only.
  std::string word = "'tis'";
  StripApostrophe(&word, true);
  EXPECT_EQ(word, "tis'");
  StripApostrophe(&word, false);
  EXPECT_EQ(word, "tis");

  EXPECT_TRUE(IsUnescapedQuote("a\"", 1));
  // One backslash escapes the quote; in the next case, two backslashes escape each other and leave
  // the quote unescaped.
  EXPECT_FALSE(IsUnescapedQuote("a\\\"", 2));
  EXPECT_TRUE(IsUnescapedQuote("a\\\\\"", 3));
  // Indices outside the text return false without reading a character.
  EXPECT_FALSE(IsUnescapedQuote("\"", -1));
  EXPECT_FALSE(IsUnescapedQuote("\"", 1));
}

TEST(StringUtilTest, SearchingAndEditing) {
  EXPECT_EQ(FirstChar(""), 0);
  EXPECT_EQ(LastChar("ab"), 'b');
  EXPECT_TRUE(ContainsSubstring("abc", ""));
  EXPECT_FALSE(ContainsSubstring("abc", "cd"));
  EXPECT_TRUE(StartsWith("abc", "ab"));
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_FALSE(StartsWith("ab", "abc"));
  EXPECT_FALSE(StartsWith("abc", "bc"));
  EXPECT_TRUE(EndsWith("abc", "bc"));
  EXPECT_TRUE(EndsWith("", ""));
  EXPECT_FALSE(EndsWith("bc", "abc"));
  EXPECT_FALSE(EndsWith("abc", "ab"));

  std::string text = "aaa";
  // Inserted text is not scanned again, so each of the three a's doubles once.
  ReplaceAll(&text, "a", "aa");
  EXPECT_EQ(text, "aaaaaa");
  ReplaceAll(&text, "", "x");
  EXPECT_EQ(text, "aaaaaa");

  text = "a-b-c";
  EraseAllOf(&text, '-');
  EXPECT_EQ(text, "abc");

  // The two UTF-8 bytes are not ASCII letters and stay as they are.
  EXPECT_EQ(StringToLower("\xC3\x84" "BC"), "\xC3\x84" "bc");
  EXPECT_EQ(StringToUpper("ab1"), "AB1");
}

TEST(StringUtilTest, Cutting) {
  EXPECT_EQ(SubstringAfterChar("key=value", '='), "value");
  EXPECT_EQ(SubstringAfterChar("key", '='), "");
  EXPECT_EQ(SubstringBeforeChar("key", '='), "key");
  EXPECT_EQ(SubstringBeforeLastChar("a.b.c", '.'), "a.b");
  EXPECT_EQ(SubstringBefore("a::b::c", "::"), "a");
  EXPECT_EQ(SubstringBeforeLast("a::b::c", "::"), "a::b");
  EXPECT_EQ(SubstringAfter("a::b::c", "::"), "b::c");
  EXPECT_EQ(SubstringAfter("abc", "x"), "");
  // Empty separators.
  EXPECT_EQ(SubstringBefore("abc", ""), "");
  // Unlike SubstringBefore above, which finds the empty separator at 0, these two keep the whole
  // text.
  EXPECT_EQ(SubstringBeforeLast("abc", ""), "abc");
  EXPECT_EQ(SubstringAfter("abc", ""), "abc");

  // The rows cover both suffix modes, a custom mode, an empty mode, dots only in the directory, an
  // absent mode text, and a path ending in a slash, whose name is empty.
  const struct {
    const char* path;
    const char* mode;
    const char* stripped;
  } paths[] = {
      {"dir/sub/name.tar.gz", "*", "name.tar"},
      {"dir/sub/name.tar.gz", "?", "name"},
      {"dir/sub/name.tar.gz", "", "name.tar.gz"},
      {"dir/sub/name_v2.wav", "_v", "name"},
      {"name.wav", "*", "name"},
      {"dir.d/name", "*", "name"},
      {"dir.d/name", "?", "name"},
      {"dir/name.wav", "-", "name.wav"},
      {"dir/", "*", ""},
  };
  for (const auto& c : paths) {
    EXPECT_EQ(StripPathAndSuffix(c.path, c.mode), c.stripped)
        << c.path << " " << c.mode;
  }
}

TEST(StringUtilTest, StripWhitespace) {
  // The leading-newline case shows that only spaces and tabs are stripped from the front.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{" \tab c \r\n", "ab c"}, {" \t\r\n", ""}, {"\nab", "\nab"},
               {"", ""}};
  for (const auto& c : cases) {
    std::string text = c.in;
    StripWhitespace(&text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(StringUtilTest, Splitting) {
  // SplitString drops empty pieces, so a text made only of delimiters gives no pieces.
  EXPECT_THAT(SplitString("a,,b,", ','), ElementsAre("a", "b"));
  EXPECT_THAT(SplitString(",,,", ','), IsEmpty());
  EXPECT_THAT(SplitString("abc", ','), ElementsAre("abc"));
  EXPECT_THAT(SplitString("", ','), IsEmpty());
  EXPECT_THAT(SplitStringAnyOf("a b;;c", " ;"), ElementsAre("a", "b", "c"));
  EXPECT_THAT(SplitStringAnyOf("a b", ""), ElementsAre("a b"));
  EXPECT_THAT(SplitBraceList("{a,b},{c}", ','), ElementsAre("a", "b", "c"));

  // Unlike SplitString, the numeric splitters keep empty pieces, as 0.
  EXPECT_THAT(SplitStringToInts("1,,2,", ','), ElementsAre(1, 0, 2, 0));
  EXPECT_THAT(SplitStringToInts("   ", ','), IsEmpty());
  EXPECT_THAT(SplitStringToInts(" 7 ,8", ','), ElementsAre(7, 8));
  EXPECT_THAT(SplitStringToFloats("0.5 1.5", ' '), ElementsAre(0.5f, 1.5f));

  // The unpaired last quote yields the rest of the text.
  EXPECT_THAT(ExtractQuotedStrings("x \"a b\" y \"c\" z \"rest"),
              ElementsAre("a b", "c", "rest"));
  EXPECT_THAT(ExtractQuotedStrings("none"), IsEmpty());
}

TEST(StringUtilTest, Joining) {
  // An empty first item still gets a separator after it.
  EXPECT_EQ(JoinStrings({"", "x"}), " x");
  EXPECT_EQ(JoinStrings({}), "");
  EXPECT_EQ(JoinStringsWith({"a", "b", "c"}, ", "), "a, b, c");

  std::map<std::string, bool> flags = {{"a", false}};
  // The existing key is overwritten and the missing one is inserted.
  SetFlagForKeys({"a", "b"}, &flags, true);
  EXPECT_EQ(flags, (std::map<std::string, bool>{{"a", true}, {"b", true}}));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
