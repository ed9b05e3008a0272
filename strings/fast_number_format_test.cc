/*
 * Compares the decimal writers with printf across every digit-count boundary. Also checks hex
 * padding and truncation, base-36 fitting, byte-count units, shortest floating-point text,
 * leading-zero stripping and the fatal checks on bad arguments.
 */
#include "strings/fast_number_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "gtest/gtest.h"

namespace {

template <typename T>
std::string Decimal(char* (*writer)(T, char*), T value) {
  char buffer[kFastToBufferSize];
  // Filling with 'x' first makes a missing or misplaced NUL show up in the two checks below.
  memset(buffer, 'x', sizeof(buffer));
  char* end = writer(value, buffer);
  EXPECT_EQ('\0', *end);
  EXPECT_EQ(strlen(buffer), static_cast<size_t>(end - buffer));
  return buffer;
}

TEST(FastNumberFormatTest, DecimalWritersMatchPrintf) {
  // Each power of ten and the value just below it hit different branches of the 32-bit writer.
  // 4294967295 and 4294967296 straddle the 64-bit writer's switch to nine-digit blocks.
  const uint64_t samples[] = {0,          9,          10,         99,
                              100,        999,        1000,       9999,
                              10000,      99999,      100000,     999999,
                              1000000,    9999999,    10000000,   99999999,
                              100000000,  999999999,  1000000000, 4294967295u,
                              4294967296u, 1000000000000000000u,
                              10000000000000000000u, UINT64_MAX};
  for (uint64_t v : samples) {
    char expected[32];
    snprintf(expected, sizeof(expected), "%llu",
             static_cast<unsigned long long>(v));
    EXPECT_EQ(expected, Decimal(FastUInt64ToBufferLeft, v));
    // Only values that fit in 32 bits also go to the 32-bit writer.
    if (v <= UINT32_MAX) {
      EXPECT_EQ(expected,
                Decimal(FastUInt32ToBufferLeft, static_cast<uint32_t>(v)));
    }
  }
  EXPECT_EQ("1000000000000000000",
            Decimal(FastUInt64ToBufferLeft, uint64_t{1000000000000000000u}));
  // The minimum values check that negation goes through unsigned arithmetic.
  EXPECT_EQ("-2147483648", Decimal(FastInt32ToBufferLeft, INT32_MIN));
  EXPECT_EQ("-7", Decimal(FastInt32ToBufferLeft, -7));
  EXPECT_EQ("2147483647", Decimal(FastInt32ToBufferLeft, INT32_MAX));
  EXPECT_EQ("-9223372036854775808", Decimal(FastInt64ToBufferLeft, INT64_MIN));
  EXPECT_EQ("-4294967296",
            Decimal(FastInt64ToBufferLeft, int64_t{-4294967296}));
  EXPECT_EQ('0', kTwoDigitTable[0]);
  EXPECT_EQ(0, memcmp(kTwoDigitTable + 2 * 57, "57", 2));
}

TEST(FastNumberFormatTest, HexAndBase36) {
  char buffer[kFastToBufferSize];
  EXPECT_STREQ("2345", HexToBufferWidth(0x12345, buffer, 4));
  EXPECT_STREQ("", HexToBufferWidth(0x12345, buffer, 0));
  EXPECT_STREQ("00000000deadbeef", Hex64ToBuffer16(0xdeadbeef, buffer));
  EXPECT_STREQ("0000abcd", Hex32ToBuffer8(0xabcd, buffer));
  char* first = FastHexToBuffer(255, buffer);
  // Right alignment puts the two digits at offsets 19 and 20.
  EXPECT_EQ(buffer + 19, first);
  EXPECT_STREQ("ff", first);
  EXPECT_STREQ("0", FastHexToBuffer(0, buffer));
  EXPECT_STREQ("7fffffff", FastHexToBuffer(INT32_MAX, buffer));
  EXPECT_EQ("000000000000002a", UInt64ToHexString(42));
  EXPECT_EQ("0000000000000001ffffffffffffffff",
            UInt128ToHexString(UInt128(1, UINT64_MAX)));

  // 35 is one base-36 digit and fits in two bytes; 36 needs "10" and so three bytes.
  EXPECT_EQ(1, UInt64ToBase36(35, 2, buffer));
  EXPECT_STREQ("z", buffer);
  EXPECT_EQ(0, UInt64ToBase36(36, 2, buffer));
  EXPECT_EQ(2, UInt64ToBase36(36, 3, buffer));
  EXPECT_STREQ("10", buffer);
  EXPECT_EQ(1, UInt64ToBase36(0, 5, buffer));
  EXPECT_STREQ("0", buffer);
  // A one-byte buffer holds only the NUL, so no digit fits.
  EXPECT_EQ(0, UInt64ToBase36(0, 1, buffer));
  // UINT64_MAX takes 13 base-36 digits, which exactly fill 14 bytes with the NUL.
  EXPECT_EQ(13, UInt64ToBase36(UINT64_MAX, 14, buffer));
  EXPECT_STREQ("3w5e11264sgsf", buffer);
}

// The expected messages spell out each CHECK's condition and, for CHECK_GE and CHECK_GT, the two
// values compared.
TEST(FastNumberFormatDeathTest, BadArguments) {
  char buffer[kFastToBufferSize];
  EXPECT_EXIT(FastHexToBuffer(-3, buffer), testing::ExitedWithCode(1),
              "^FATAL: Check failed: i>=0 -3>=0FastHexToBuffer\\(\\) wants "
              "non-negative integers, not -3\n$");
  EXPECT_EXIT(UInt64ToBase36(1, 0, buffer), testing::ExitedWithCode(1),
              "Check failed: buf_size>0 0>0\n");
  EXPECT_EXIT(UInt64ToBase36(1, 4, nullptr), testing::ExitedWithCode(1),
              "Check failed: buffer\n");
}

TEST(FastNumberFormatTest, ByteCounts) {
  // 2047 and 2048 sit on either side of the two-unit rule for K; INT64_MIN is counted from
  // INT64_MAX.
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0"},           {2047, "2047"},     {2048, "2K"},
               {2097151, "2047K"}, {2097152, "2M"},    {-4096, "-4K"},
               {int64_t{3} << 30, "3G"}, {int64_t{5} << 40, "5T"},
               {INT64_MIN, "-8388607T"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, ByteCountToText(c.bytes));
}

TEST(FastNumberFormatTest, ShortestFloatingPoint) {
  EXPECT_EQ("0.1", ShortestFloatText(0.1f));
  // At six digits this prints as 1.67772e+07, which does not read back equal, so the eight-digit
  // retry gives the exact integer.
  EXPECT_EQ("16777216", ShortestFloatText(16777216.0f));
  // One third needs the longer retry for float, and 1.0 / 3 below needs all 17 digits for double.
  EXPECT_EQ("0.33333334", ShortestFloatText(1.0f / 3));
  EXPECT_EQ("-0", ShortestFloatText(-0.0f));
  EXPECT_EQ("inf", ShortestFloatText(std::numeric_limits<float>::infinity()));
  EXPECT_EQ("nan", ShortestFloatText(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ("3.4028235e+38", ShortestFloatText(std::numeric_limits<float>::max()));
  EXPECT_EQ("0.1", ShortestDoubleText(0.1));
  EXPECT_EQ("0.33333333333333331", ShortestDoubleText(1.0 / 3));
  EXPECT_EQ("-1.7976931348623157e+308",
            ShortestDoubleText(-std::numeric_limits<double>::max()));
  // The smallest denormal already reads back at 15 digits, so there is no retry.
  EXPECT_EQ("4.94065645841247e-324",
            ShortestDoubleText(std::numeric_limits<double>::denorm_min()));
  char buffer[kFastToBufferSize];
  EXPECT_EQ(buffer, ShortestDoubleToBuffer(2.5, buffer));
  EXPECT_STREQ("2.5", buffer);
}

TEST(FastNumberFormatTest, BoolsAndLeadingZeros) {
  EXPECT_EQ("true", BoolToText(true));
  EXPECT_EQ("false", BoolToText(false));
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"007", "7"}, {"000", "0"}, {"0", "0"},   {"0.5", ".5"},
               {"70", "70"}, {"", ""},     {"00a", "a"}};
  // "0.5" loses its zero because only '0' bytes count, and empty or single-byte texts are
  // untouched.
  for (const Case& c : cases) {
    std::string s = c.in;
    StripLeadingZeroDigits(&s);
    EXPECT_EQ(c.out, s) << c.in;
  }
}

}  // namespace
