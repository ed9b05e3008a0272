/*
 * Checks the digit helpers against worked values. CountDigits counts decimal digits and stops at
 * twelve, and SplitDigits appends the digits of a value's magnitude. The other helpers count runs
 * of equal elements, print magnitudes, take leading digits and split off leading zeros.
 */
#include "engine/text_normalizer/verbalize/number_digits.h"

#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(NumberDigitsTest, CountsAndSplitsDigits) {
  struct Case {
    int64_t n;
    int count;
    std::vector<int> digits;
  };
  const std::vector<Case> cases = {
      {0, 0, {0}},
      {7, 1, {7}},
      {-9, 1, {9}},
      {-45, 2, {4, 5}},
      {1000, 4, {1, 0, 0, 0}},
      {999999999999, 12, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
      // Counting stops at twelve digits; splitting keeps them all.
      {1234567890123, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountDigits(c.n), c.count) << c.n;
    // The vector starts with a sentinel 3 that is erased after the call. The expected list
    // therefore matches only if SplitDigits appends after existing elements rather than clearing
    // them.
    std::vector<int> digits = {3};
    SplitDigits(&digits, c.n);
    digits.erase(digits.begin());
    EXPECT_EQ(digits, c.digits) << c.n;
  }
  std::vector<int> digits;
  // The lowest int64 has no positive counterpart. Its magnitude, 9223372036854775808, has 19
  // digits ending in 8, so this checks that the sign is dropped without overflow.
  SplitDigits(&digits, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(digits.size(), 19u);
  EXPECT_EQ(digits.back(), 8);
}

TEST(NumberDigitsTest, RunsZerosAndMagnitudes) {
  // Counts the following elements equal to the one at the index: the three 1s from index 0 give 2,
  // and the lone 2 at index 3 gives 0.
  EXPECT_EQ(CountRepeats({1, 1, 1, 2}, 0), 2);
  EXPECT_EQ(CountRepeats({1, 1, 1, 2}, 3), 0);
  EXPECT_EQ(MagnitudeText(std::numeric_limits<int64_t>::min()),
            "9223372036854775808");
  EXPECT_EQ(MagnitudeText(-45), "45");
  EXPECT_EQ(LeadingDigits("0815-x"), "0815");
  EXPECT_EQ(LeadingDigits("+49"), "");

  struct Case {
    std::string digits;
    bool keep_last_zero;
    size_t zeros;
    std::string rest;
  };
  // When keep_last_zero is set, an all-zero string keeps one zero in rest. "00" then gives 1 zero
  // and rest "0"; without the flag it gives 2 zeros and an empty rest.
  const std::vector<Case> cases = {
      {"0042", true, 2, "42"}, {"00", true, 1, "0"}, {"00", false, 2, ""},
      {"0", true, 0, "0"},     {"7", false, 0, "7"}, {"", true, 0, ""},
  };
  for (const Case& c : cases) {
    std::string rest;
    EXPECT_EQ(SplitLeadingZeros(c.digits, c.keep_last_zero, &rest), c.zeros)
        << c.digits;
    EXPECT_EQ(rest, c.rest) << c.digits;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
