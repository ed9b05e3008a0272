/*
 * Checks DecodeUtf8 and EncodeUtf8 against fixed bytes and values: each length from one to six
 * bytes, the boundaries between lengths, malformed and overlong input, and appending to a vector
 * that already holds values. Table cases are checked one by one, so a failure prints its own
 * bytes. The last test encodes a list, decodes the result and must get the list back whole,
 * surrogates and values above U+10FFFF included.
 */
#include "engine/common/core/utf8_code_points.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A fresh vector, so each case sees only its own code points and not those of earlier cases.
std::vector<int32_t> Decode(const std::string& text) {
  std::vector<int32_t> code_points;
  DecodeUtf8(text, &code_points);
  return code_points;
}

TEST(DecodeUtf8Test, DecodesWellFormedAndMalformedInput) {
  struct Case {
    std::string bytes;
    std::vector<int32_t> expected;
  };
  // FD followed by five BF bytes gives 0x7FFFFFFF: the lead contributes 1 << 30 and the five
  // continuations add 30 one bits. In C3 C3 A9 the second C3 ends the first sequence as U+FFFD and
  // then starts a new one that reads A9, giving U+E9.
  const Case kCases[] = {
      {"", {}},
      {"a\x7F", {'a', 0x7F}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"\xFC\x84\x80\x80\x80\x80", {1 << 26}},
      {"\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}},
      // Surrogates pass through.
      {"\xED\xA0\x80", {0xD800}},
      // The byte that breaks a sequence is read again.
      {"\xC3\x41", {0xFFFD, 'A'}},
      {"\xC3\x41\x42", {0xFFFD, 'A', 'B'}},
      {"\xE2\x82\xC3\xA9", {0xFFFD, 0xE9}},
      {"\xC3\xC3\xA9", {0xFFFD, 0xE9}},
      {"\xE2\x80", {}},
      // Bytes that cannot start a character.
      {"\x80", {0xFFFD}},
      {"a\xBF" "b", {'a', 0xFFFD, 'b'}},
      {"\xFE\xFF", {0xFFFD, 0xFFFD}},
      // A sequence cut short by the end of the text.
      {"\xE2\x82", {}},
      {"a\xC3", {'a'}},
  };
  for (const Case& c : kCases) {
    EXPECT_THAT(Decode(c.bytes), ElementsAreArray(c.expected))
        << "bytes: " << testing::PrintToString(c.bytes);
  }
}

// Five entries are the largest overlong value of each length; F8 87 BF BF BF, for one, gathers
// 0x1FFFFF, just below 0x200000. The trailing x shows that decoding resumes normally after the
// replacement.
TEST(DecodeUtf8Test, OverlongFormsBecomeOneReplacementCharacter) {
  // '/' and '<' in two, three and four bytes, and the longest overlong forms.
  const std::string kOverlong[] = {
      "\xC0\xAF",          "\xC0\xBC",
      "\xE0\x80\xAF",      "\xF0\x80\x80\xAF",
      "\xC1\xBF",          "\xE0\x9F\xBF",
      "\xF0\x8F\xBF\xBF",  "\xF8\x87\xBF\xBF\xBF",
      "\xFC\x83\xBF\xBF\xBF\xBF", "\xC0\x80",
  };
  for (const std::string& bytes : kOverlong) {
    EXPECT_THAT(Decode(bytes + "x"), ElementsAre(0xFFFD, 'x'))
        << "bytes: " << testing::PrintToString(bytes);
  }
  // The smallest value of each length is not overlong.
  EXPECT_THAT(Decode("\xC2\x80" "\xE0\xA0\x80" "\xF0\x90\x80\x80"
                     "\xF8\x88\x80\x80\x80"),
              ElementsAre(0x80, 0x800, 0x10000, 0x200000));
}

TEST(DecodeUtf8Test, AppendsAfterExistingValues) {
  std::vector<int32_t> code_points = {7, 8};
  DecodeUtf8("\xC3\xA9", &code_points);
  EXPECT_THAT(code_points, ElementsAre(7, 8, 0xE9));
}

// As a signed number, -23 is below 0x80, so it becomes one byte holding its low eight bits, 0xE9.
TEST(EncodeUtf8Test, EncodesEachLength) {
  struct Case {
    int32_t code_point;
    std::string bytes;
  };
  const Case kCases[] = {
      {'a', "a"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"},
      {1 << 26, "\xFC\x84\x80\x80\x80\x80"},
      {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
      // Negative values keep their low eight bits.
      {-23, "\xE9"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(EncodeUtf8({c.code_point}), c.bytes)
        << "code point " << c.code_point;
  }
  EXPECT_EQ(EncodeUtf8({}), "");
  EXPECT_EQ(EncodeUtf8({'a', 0xE9, 0x20AC}), "a\xC3\xA9\xE2\x82\xAC");
}

TEST(Utf8CodePointsTest, EveryValueRoundTrips) {
  // 0x3FFFFFF and 0x4000000 straddle the boundary between five- and six-byte forms; 0 round-trips
  // as one zero byte.
  const std::vector<int32_t> kValues = {0,       'A',      0x80,     0x7FF,
                                        0x800,   0xD800,   0xFFFD,   0x10000,
                                        0x10FFFF, 0x110000, 0x200000, 0x3FFFFFF,
                                        0x4000000, 0x7FFFFFFF};
  EXPECT_THAT(Decode(EncodeUtf8(kValues)), ElementsAreArray(kValues));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
