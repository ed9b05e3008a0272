/*
 * Tests the numeric and truth-value parsers with tables and single calls, checking both the result
 * and the value left behind on failure. Death tests pin the exact fatal messages of ParseBoolWord
 * and ParseSizeWithSuffix. The DoubleRangeTest fixture holds one DoubleRangeOptions, which each
 * test adjusts before calling its Parse helper.
 */
#include "strings/numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "gtest/gtest.h"

namespace {

TEST(NumbersTest, ParseWhole) {
  double d = 0;
  EXPECT_TRUE(ParseWholeDouble(" 1.5 ", &d));
  EXPECT_EQ(1.5, d);
  EXPECT_FALSE(ParseWholeDouble("", &d));
  EXPECT_FALSE(ParseWholeDouble("   ", &d));
  EXPECT_FALSE(ParseWholeDouble("1.5x", &d));
  // The failed parse still stored the converted prefix.
  EXPECT_EQ(1.5, d);
  float f = 0;
  EXPECT_TRUE(ParseWholeFloat(std::string("-2e3\n"), &f));
  EXPECT_EQ(-2000.0f, f);
}

TEST(NumbersTest, IntegerParsersWithBase) {
  struct Case {
    const char* text;
    int base;
    bool ok;
    int64_t value;
  } int32_cases[] = {
      {" -2147483648 ", 10, true, INT32_MIN},
      {"2147483647", 10, true, INT32_MAX},
      {"2147483648", 10, false, INT32_MAX},
      {"-2147483649", 10, false, INT32_MIN},
      {"12a", 10, false, 12},
      {"x1", 10, false, 0},
      {"0x1F", 0, true, 31},
      {"1f", 16, true, 31},
      {"0X1f", 16, true, 31},
      {"017", 0, true, 15},
      {"0", 0, true, 0},
      {"09", 0, false, 0},
      {"0x", 0, false, 0},
      {"0x", 16, false, 0},
      {"+", 10, false, 0},
      {"", 10, false, 0},
      {" \t ", 10, false, 0},
      {"zz", 36, true, 35 * 36 + 35},
      {"Zz", 36, true, 35 * 36 + 35},
      {"101", 2, true, 5},
      {"12", 2, false, 1},
      {"12", 1, false, 0},
      {"12", 37, false, 0},
      {"1 2", 10, false, 1},
  };
  // Each case starts its output at 99, showing that every call overwrites it, whether it passes or
  // fails.
  for (const Case& c : int32_cases) {
    int32_t v = 99;
    EXPECT_EQ(c.ok, ParseInt32Base(c.text, &v, c.base)) << c.text;
    EXPECT_EQ(c.value, v) << c.text;
  }
  uint32_t u = 99;
  EXPECT_FALSE(ParseUInt32Base("-1", &u, 10));
  // The sign is rejected before any digit is read, so the cleared 0 remains.
  EXPECT_EQ(0u, u);
  EXPECT_TRUE(ParseUInt32Base("+7", &u, 10));
  EXPECT_EQ(7u, u);
  EXPECT_TRUE(ParseUInt32Base("4294967295", &u, 10));
  EXPECT_EQ(UINT32_MAX, u);
  EXPECT_FALSE(ParseUInt32Base("4294967296", &u, 10));
  // Overflow saturates at the unsigned maximum.
  EXPECT_EQ(UINT32_MAX, u);
  int64_t i64 = 0;
  EXPECT_TRUE(ParseInt64Base("-9223372036854775808", &i64, 10));
  EXPECT_EQ(INT64_MIN, i64);
  EXPECT_FALSE(ParseInt64Base("9223372036854775808", &i64, 10));
  EXPECT_EQ(INT64_MAX, i64);
  uint64_t u64 = 0;
  EXPECT_TRUE(ParseUInt64Base("ffffffffffffffff", &u64, 16));
  EXPECT_EQ(UINT64_MAX, u64);
  // Seventeen hex digits need more than 64 bits.
  EXPECT_FALSE(ParseUInt64Base("10000000000000000", &u64, 16));
  EXPECT_EQ(UINT64_MAX, u64);
  // Pieces need not be NUL-terminated.
  int32_t i32 = 0;
  EXPECT_TRUE(ParseInt32Base(StringPiece("123456", 3), &i32, 10));
  EXPECT_EQ(123, i32);
}

TEST(NumbersTest, ParseHexUInt128) {
  // A nonzero start shows that both successful and failed parses overwrite it.
  UInt128 v(5, 5);
  EXPECT_TRUE(ParseHexUInt128("1" + std::string(16, '0'), &v));
  EXPECT_EQ(UInt128(1, 0), v);
  EXPECT_TRUE(ParseHexUInt128("aBc", &v));
  EXPECT_EQ(UInt128(0, 0xabc), v);
  EXPECT_TRUE(ParseHexUInt128(std::string(32, 'f'), &v));
  EXPECT_EQ(UInt128(UINT64_MAX, UINT64_MAX), v);
  EXPECT_FALSE(ParseHexUInt128(std::string(33, '1'), &v));
  // A 33-digit text fails the length check and leaves the zeroed value.
  EXPECT_EQ(UInt128(), v);
  EXPECT_FALSE(ParseHexUInt128("", &v));
  EXPECT_FALSE(ParseHexUInt128("0x1", &v));
  EXPECT_FALSE(ParseHexUInt128(" 1", &v));
}

TEST(NumbersTest, LeadingValueReaders) {
  EXPECT_EQ(5, LeadingDecInt32Or("x12", 5));
  EXPECT_EQ(12, LeadingDecInt32Or("12x", 5));
  // Base 0 reads a leading zero as octal, so "010" is 8; the decimal reader gives 10.
  EXPECT_EQ(8, LeadingInt32Or("010", 5));
  EXPECT_EQ(10, LeadingDecInt32Or("010", 5));
  EXPECT_EQ(INT32_MAX, LeadingInt32Or("99999999999", 5));
  EXPECT_EQ(255u, LeadingUInt32Or("0xff", 1));
  // Decimal parsing stops at 'x' after the "0", so 0 converts and the default is not used.
  EXPECT_EQ(0u, LeadingDecUInt32Or("0xff", 1));
  EXPECT_EQ(INT64_MIN, LeadingInt64Or("-99999999999999999999", 1));
  EXPECT_EQ(7, LeadingDecInt64Or(" 7", 1));
  EXPECT_EQ(UINT64_MAX, LeadingUInt64Or("99999999999999999999", 1));
  EXPECT_EQ(9u, LeadingDecUInt64Or("9", 1));
  EXPECT_EQ(0x1fu, LeadingHexUInt64Or("1fz", 1));
  EXPECT_EQ(2.5, LeadingDoubleOr("2.5e0abc", 1));
  // The overflow sets errno, so the default comes back.
  EXPECT_EQ(1.0, LeadingDoubleOr("1e999", 1));
  EXPECT_EQ(1.0, LeadingDoubleOr("", 1));
}

TEST(NumbersTest, Bools) {
  struct Case {
    const char* text;
    bool default_value;
    bool expected;
  } leading[] = {
      {" Yes!", false, true}, {"maybe", true, true},  {"falsehood", true, true},
      {"FALSE", true, false}, {"n", true, false},     {"1", false, true},
      {"0x", true, true},     {"", false, false},     {"no way", true, false},
      {"true.", false, true}, {"trues", false, false},
  };
  // Words of six or more bytes ("falsehood") and unlisted words ("maybe", "trues", "0x") fall back
  // to the default, while punctuation or a space ends the word ("Yes!", "no way").
  for (const Case& c : leading) {
    EXPECT_EQ(c.expected, LeadingBoolOr(c.text, c.default_value)) << c.text;
  }
  bool value = false;
  EXPECT_TRUE(ParseBoolWord("TRUE", -1, &value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(ParseBoolWord("N", 1, &value));
  EXPECT_FALSE(value);
  // With len 1 only "Y" is compared, and it matches.
  EXPECT_TRUE(ParseBoolWord("Yx", 1, &value));
  EXPECT_TRUE(value);
  EXPECT_FALSE(ParseBoolWord("on", -1, &value));
  // The trailing space breaks the exact match, so value keeps the true it already had.
  EXPECT_FALSE(ParseBoolWord("yes ", -1, &value));
  EXPECT_TRUE(value);
}

TEST(NumbersDeathTest, BadInputsThatEndTheProcess) {
  // CHECK's message joins the failed condition and the streamed text with no space between them.
  EXPECT_EXIT(ParseBoolWord("t", 1, nullptr), testing::ExitedWithCode(1),
              "^FATAL: Check failed: value != NULLNULL output boolean "
              "given.\n$");
  // The suffix is uppercased before it is reported.
  EXPECT_EXIT(ParseSizeWithSuffix("5x"), testing::ExitedWithCode(1),
              "^FATAL: Invalid mnemonic: `X'; should be one of `K', `M', "
              "`G', and `T'.\n$");
}

TEST(NumbersTest, SizeWithSuffix) {
  EXPECT_EQ(10240u, ParseSizeWithSuffix("10k"));
  EXPECT_EQ(3u, ParseSizeWithSuffix("3"));
  EXPECT_EQ(5u << 20, ParseSizeWithSuffix("5Mb"));
  EXPECT_EQ(2 * 1099511627776u, ParseSizeWithSuffix("2T"));
  // 8388608 is 2^23, and times 2^40 it gives 2^63.
  EXPECT_EQ(uint64_t{1} << 63, ParseSizeWithSuffix("8388608T"));
  // 16777216 is 2^24, and times 2^40 it gives 2^64, which wraps to 0.
  EXPECT_EQ(0u, ParseSizeWithSuffix("16777216T"));  // wraps
}

TEST(NumbersTest, EatAChar) {
  const char* text = "";
  int len = -1;
  // At the end of text, null_ok false returns 0 and null_ok true returns 1.
  EXPECT_EQ(0, EatAChar(&text, &len, "ab", true, false));
  EXPECT_EQ(1, EatAChar(&text, &len, "ab", false, true));
  const char* abc = "abc";
  text = abc;
  len = 3;
  EXPECT_EQ('a', EatAChar(&text, &len, "ab", true, false));
  EXPECT_EQ(abc + 1, text);
  EXPECT_EQ(2, len);
  // With update false the byte is returned without moving text or len.
  EXPECT_EQ('b', EatAChar(&text, &len, "ab", false, false));
  EXPECT_EQ(abc + 1, text);
  // 'b' is not in "c", so nothing moves.
  EXPECT_EQ(0, EatAChar(&text, &len, "c", true, false));
  len = 0;
  // len 0 counts as the end of text even though bytes remain.
  EXPECT_EQ(0, EatAChar(&text, &len, "b", true, false));
}

class DoubleRangeTest : public ::testing::Test {
 protected:
  // Defaults: '-' separates, a range may end at a space, a comma or the end of text, one bound is
  // required, missing bounds become infinities, and '$', '?' and comparison prefixes are accepted.
  DoubleRangeTest() {
    options_.separators = "-";
    options_.separator_required = false;
    options_.end_chars = " ,";
    options_.end_of_text_ok = true;
    options_.question_mark_unbounded = true;
    options_.num_required_bounds = 1;
    options_.keep_missing_bounds = false;
    options_.dollar_allowed = true;
    options_.comparison_prefix_allowed = true;
  }

  bool Parse(const char* text, int len = -1) {
    end_ = nullptr;
    // Set to true so a test can see the parser write false.
    currency_ = true;
    return ParseDoubleRange(text, len, &end_, &from_, &to_, &currency_,
                            options_);
  }

  DoubleRangeOptions options_;
  const char* end_ = nullptr;
  double from_ = 0;
  double to_ = 0;
  bool currency_ = false;
};

const double kInf = std::numeric_limits<double>::infinity();

TEST_F(DoubleRangeTest, Forms) {
  const char* text = "10-20 rest";
  ASSERT_TRUE(Parse(text));
  EXPECT_EQ(10, from_);
  EXPECT_EQ(20, to_);
  EXPECT_FALSE(currency_);
  // end_ points at the space after "20".
  EXPECT_EQ(text + 5, end_);

  ASSERT_TRUE(Parse("<5"));
  EXPECT_EQ(-kInf, from_);
  EXPECT_EQ(5, to_);
  ASSERT_TRUE(Parse(">=$3"));
  EXPECT_EQ(3, from_);
  EXPECT_EQ(kInf, to_);
  EXPECT_TRUE(currency_);
  EXPECT_FALSE(Parse("<"));
  EXPECT_FALSE(Parse("<x"));

  ASSERT_TRUE(Parse("$3-$7"));
  EXPECT_EQ(3, from_);
  EXPECT_EQ(7, to_);
  EXPECT_TRUE(currency_);

  ASSERT_TRUE(Parse("-5"));  // a leading separator: an upper bound
  EXPECT_EQ(-kInf, from_);
  EXPECT_EQ(5, to_);
  ASSERT_TRUE(Parse("-5-3"));  // ...unless a second bound follows
  EXPECT_EQ(-5, from_);
  EXPECT_EQ(3, to_);
  // A '-' with nothing after it fails.
  EXPECT_FALSE(Parse("-"));

  ASSERT_TRUE(Parse("?-4"));
  EXPECT_EQ(-kInf, from_);
  EXPECT_EQ(4, to_);
  ASSERT_TRUE(Parse("7"));
  EXPECT_EQ(7, from_);
  EXPECT_EQ(kInf, to_);
  // 'x' is not an end char.
  EXPECT_FALSE(Parse("7x"));
  EXPECT_FALSE(Parse("x"));

  // Only the first len bytes count.
  ASSERT_TRUE(Parse("1-2345", 3));
  // With len 3 only "1-2" is parsed.
  EXPECT_EQ(2, to_);
}

TEST_F(DoubleRangeTest, Options) {
  options_.num_required_bounds = 2;
  EXPECT_FALSE(Parse("7"));
  // The separator adds no bound, so only one of the two required bounds is present.
  EXPECT_FALSE(Parse("7-"));
  // '?' counts as a present bound.
  EXPECT_TRUE(Parse("7-?"));
  options_.num_required_bounds = 0;
  options_.separator_required = true;
  EXPECT_FALSE(Parse("7"));
  options_.end_of_text_ok = false;
  // The end of text is no longer allowed, so an end char must follow.
  EXPECT_FALSE(Parse("1-2"));
  EXPECT_TRUE(Parse("1-2,"));

  // In field order: '-' or '.' separate, no separator is required, ',' ends a range, the end of
  // text is allowed, no '?', one bound is required, bounds are kept, no '$' and no comparison
  // prefix.
  options_ = DoubleRangeOptions{"-.", false, ",", true, false, 1,
                                true, false, false};
  from_ = 1;
  to_ = 2;
  // strtod stops at "..", which counts as a single '.' separator.
  ASSERT_TRUE(Parse("3.5..7"));
  EXPECT_EQ(3.5, from_);
  EXPECT_EQ(7, to_);
  from_ = 1;
  to_ = 2;
  // With no separator, only *from is written.
  ASSERT_TRUE(Parse("9"));
  EXPECT_EQ(9, from_);
  EXPECT_EQ(2, to_);  // kept
}

}  // namespace
