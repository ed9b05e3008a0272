/*
 * Checks every byte value from 0 to 255 against the C library's class and case functions,
 * requiring agreement below 128 and no class or case change from 128 up.
 */
#include "strings/ascii_ctype.h"

#include <cctype>

#include "gtest/gtest.h"

namespace {

TEST(AsciiCtypeTest, ClassesMatchTheCLocaleBelow128AndAreEmptyAbove) {
  for (int c = 0; c < 256; ++c) {
    const bool ascii = c < 128;
    EXPECT_EQ(ascii && isalpha(c), AsciiIsAlpha(c)) << c;
    EXPECT_EQ(ascii && isalnum(c), AsciiIsAlnum(c)) << c;
    EXPECT_EQ(ascii && isspace(c), AsciiIsSpace(c)) << c;
    EXPECT_EQ(ascii && ispunct(c), AsciiIsPunct(c)) << c;
    EXPECT_EQ(ascii && isblank(c), AsciiIsBlank(c)) << c;
    EXPECT_EQ(ascii && iscntrl(c), AsciiIsCntrl(c)) << c;
    EXPECT_EQ(ascii && isxdigit(c), AsciiIsXDigit(c)) << c;
    // Bit 0x02 must be clear in every entry.
    EXPECT_EQ(0, kAsciiPropertyBits[c] & 0x02) << c;
    EXPECT_EQ(ascii ? tolower(c) : c,
              static_cast<unsigned char>(AsciiToLower(c))) << c;
    EXPECT_EQ(ascii ? toupper(c) : c,
              static_cast<unsigned char>(AsciiToUpper(c))) << c;
  }
  // Byte 200 belongs to no class.
  EXPECT_EQ(0, kAsciiPropertyBits[200]);
  // Underscore carries only the punctuation bit.
  EXPECT_EQ(kAsciiPunct, kAsciiPropertyBits[static_cast<unsigned char>('_')]);
  EXPECT_EQ('z', AsciiToLower('Z'));
}

}  // namespace
