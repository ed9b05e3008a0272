/*
 * Exercises the utf8_util functions through their edge cases. These cover malformed, overlong and
 * cut-short input in splitting and decoding, code point 0 and rejected values in CodePointsToUtf8,
 * and length-only encoding. They also cover out-of-range positions in DecodeByte and non-ASCII
 * members of the character classes. Log messages are captured so that the exact error texts and
 * their order can be checked.
 */
#include "engine/common/core/utf8_util.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// One character each of one, two and three bytes.
const char kAEEuro[] = "a\xC3\xA9\xE2\x82\xAC";  // a, e acute, euro sign

TEST(SplitUtf8CharactersTest, OneEntryPerCharacter) {
  EXPECT_THAT(SplitUtf8Characters(""), IsEmpty());
  EXPECT_THAT(SplitUtf8Characters(kAEEuro),
              ElementsAre("a", "\xC3\xA9", "\xE2\x82\xAC"));
  EXPECT_THAT(SplitUtf8Characters("\xFF"), ElementsAre("\xEF\xBF\xBD"));
  // An overlong '/' does not come out as a plain '/'.
  EXPECT_THAT(SplitUtf8Characters("\xC0\xAF" "b"),
              ElementsAre("\xEF\xBF\xBD", "b"));
  EXPECT_THAT(SplitUtf8Characters("a\xC3"), ElementsAre("a"));
}

TEST(Utf8ConversionTest, TextAndCodePoints) {
  // Each character keeps its bytes in order; only the order of the characters is swapped.
  EXPECT_EQ(ReverseUtf8(kAEEuro), "\xE2\x82\xAC\xC3\xA9" "a");
  EXPECT_THAT(Utf8ToCodePoints(kAEEuro), ElementsAre('a', 0xE9, 0x20AC));
  EXPECT_THAT(Utf8ToCodePoints("ab\xC3"), ElementsAre('a', 'b'));

  std::string text = "old";
  // The old contents are replaced, not appended to, and code point 0 adds nothing.
  EXPECT_TRUE(CodePointsToUtf8({0x41, 0, 0x42, 0x10FFFF}, &text));
  EXPECT_EQ(text, "AB\xF4\x8F\xBF\xBF");

  std::string copy;
  EXPECT_TRUE(CopyUtf8Text(kAEEuro, &copy));
  EXPECT_EQ(copy, kAEEuro);
}

TEST(Utf8ConversionTest, CodePointsToUtf8StopsAtTheFirstBadCodePoint) {
  ScopedLogCapture log;
  std::string text;
  // 0x200000 needs five bytes, so the cap stops the loop after A. The second call starts again
  // from an emptied string, and -1 then fails in EncodeCodePoint at offset 2.
  EXPECT_FALSE(CodePointsToUtf8({0x41, 0x200000, 0x42}, &text));
  EXPECT_EQ(text, "A");
  EXPECT_FALSE(CodePointsToUtf8({0x41, 0x42, -1}, &text));
  EXPECT_EQ(text, "AB");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] Invalid utf8 buffer size: 5"),
                          EndsWith("] Failed to encode unicode character at "
                                   "offset 2")));
}

TEST(EncodeCodePointTest, LengthsAndBytes) {
  struct Case {
    int32_t code_point;
    std::string bytes;
  };
  const Case kCases[] = {
      {0, ""},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
      {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
  };
  for (const Case& c : kCases) {
    char bytes[6];
    int num_bytes = -1;
    ASSERT_TRUE(EncodeCodePoint(c.code_point, &num_bytes, bytes));
    EXPECT_EQ(std::string(bytes, num_bytes), c.bytes) << c.code_point;
    int count_only = -1;
    // A null buffer still yields the length, which must match the one found while writing.
    ASSERT_TRUE(EncodeCodePoint(c.code_point, &count_only, nullptr));
    EXPECT_EQ(count_only, num_bytes);
  }
  int num_bytes = -1;
  // A rejected code point leaves num_bytes untouched.
  EXPECT_FALSE(EncodeCodePoint(-5, &num_bytes, nullptr));
  EXPECT_EQ(num_bytes, -1);
}

TEST(DecodeByteTest, SignedBytesWithinTheText) {
  const std::string text = "\xE9z";
  int position = 0;
  int32_t code_point = 0;
  // 0xE9 read as a signed byte is -23.
  ASSERT_TRUE(DecodeByte(text, &position, &code_point));
  EXPECT_EQ(code_point, -23);
  ASSERT_TRUE(DecodeByte(text, &position, &code_point));
  EXPECT_EQ(code_point, 'z');
  EXPECT_EQ(position, 2);
  // At the end of the text, and at a negative position, the call fails and leaves both position
  // and code point as they were.
  EXPECT_FALSE(DecodeByte(text, &position, &code_point));
  position = -1;
  EXPECT_FALSE(DecodeByte(text, &position, &code_point));
  EXPECT_EQ(position, -1);
  EXPECT_EQ(code_point, 'z');
}

TEST(CodePointClassTest, UnicodeClasses) {
  EXPECT_TRUE(IsAlphaCodePoint('a'));
  EXPECT_TRUE(IsAlphaCodePoint(0xE9));
  EXPECT_TRUE(IsAlphaCodePoint(0xAC00));  // a Hangul syllable
  EXPECT_FALSE(IsAlphaCodePoint('1'));
  EXPECT_TRUE(IsDigitCodePoint('7'));
  // The digit class holds only the ASCII digits 0 to 9, so a digit of another script is not a
  // member.
  EXPECT_FALSE(IsDigitCodePoint(0x661));  // Arabic-Indic one
  EXPECT_TRUE(IsSpaceCodePoint(' '));
  EXPECT_TRUE(IsSpaceCodePoint(0x3000));  // ideographic space
  EXPECT_FALSE(IsSpaceCodePoint('x'));
  EXPECT_TRUE(IsPunctuationCodePoint('!'));
  EXPECT_TRUE(IsPunctuationCodePoint(0x3001));  // ideographic comma
  EXPECT_FALSE(IsPunctuationCodePoint('a'));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
