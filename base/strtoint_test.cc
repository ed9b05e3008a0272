/*
 * Checks the 32-bit conversions for saturation and for wrapping of negated unsigned input. It also
 * checks that errno keeps the caller's value unless a range error occurs.
 */
#include "base/strtoint.h"

#include <cerrno>

#include "gtest/gtest.h"

namespace {

TEST(StrToIntTest, SaturatesAndKeepsTheCallersErrno) {
  struct Case {
    const char* text;
    int32_t value;
    bool range_error;
  } signed_cases[] = {
      {"12x", 12, false},           {"-2147483648", INT32_MIN, false},
      {"2147483648", INT32_MAX, true}, {"-2147483649", INT32_MIN, true},
      {"0x10", 16, false},
  };
  for (const Case& c : signed_cases) {
    // errno is preset to EDOM and must still read EDOM after every in-range conversion.
    errno = EDOM;
    char* end = nullptr;
    EXPECT_EQ(c.value, StringToInt32(c.text, &end, 0)) << c.text;
    EXPECT_EQ(c.range_error ? ERANGE : EDOM, errno) << c.text;
  }
  struct UCase {
    const char* text;
    uint32_t value;
    bool range_error;
  } unsigned_cases[] = {
      {"4294967295", UINT32_MAX, false}, {"4294967296", UINT32_MAX, true},
      {"-1", UINT32_MAX, false},         {"-4294967296", UINT32_MAX, true},
      {"99999999999999999999", UINT32_MAX, true},
  };
  for (const UCase& c : unsigned_cases) {
    // With a 64-bit unsigned long, "-1" becomes its maximum, whose negation 1 fits, so the cast
    // wraps to UINT32_MAX without error. "-4294967296" negates to 2^32, which does not fit, so it
    // saturates with ERANGE.
    errno = EDOM;
    EXPECT_EQ(c.value, StringToUint32(c.text, nullptr, 10)) << c.text;
    EXPECT_EQ(c.range_error ? ERANGE : EDOM, errno) << c.text;
  }
  char* end = nullptr;
  const char text[] = "42 rest";
  StringToInt32(text, &end, 10);
  // end stops at the space after "42".
  EXPECT_EQ(text + 2, end);
}

}  // namespace
