#include "engine/text_normalizer/verbalize/number_digits.h"

#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(NumberDigitsTest, RunsZerosAndMagnitudes) {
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
