// Treating UTF-8 text as a sequence of characters (code points).
//
// Decoding follows DecodeUtf8: six-byte forms are accepted, malformed and
// overlong bytes become U+FFFD, and a sequence cut short by the end of the
// text is dropped.

#ifndef ENGINE_COMMON_CORE_UTF8_UTIL_H_
#define ENGINE_COMMON_CORE_UTF8_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

std::vector<int32_t> Utf8ToCodePoints(const std::string& text);

// One entry per decoded character, holding it encoded alone.
std::vector<std::string> SplitUtf8Characters(const std::string& text);

// The characters of `text` in reverse order, each keeping its own bytes.
std::string ReverseUtf8(const std::string& text);

// Replaces *text with the encoding of `code_points`. Code point 0 adds
// nothing. Stops with an error logged, keeping what was written so far, at
// the first code point above 0x1FFFFF.
bool CodePointsToUtf8(const std::vector<int32_t>& code_points,
                      std::string* text);

// Sets *num_bytes to the length of the UTF-8 form of `code_point` (0 for
// code point 0, up to 6 for 0x7FFFFFFF) and, when `bytes` is not null,
// writes that many bytes there. False, with nothing written, for a negative
// code point.
bool EncodeCodePoint(int32_t code_point, int* num_bytes, char* bytes);

// The byte at *position as a signed 8-bit number; advances *position by
// one. False, changing nothing, when *position lies outside the text.
bool DecodeByte(const std::string& text, int* position, int32_t* code_point);

// *output becomes a copy of `input`.
bool CopyUtf8Text(const std::string& input, std::string* output);

// Character classes of the C library's wide-character functions, with
// Unicode tables.
bool IsAlphaCodePoint(int32_t code_point);
bool IsDigitCodePoint(int32_t code_point);  // only 0 to 9
bool IsSpaceCodePoint(int32_t code_point);
bool IsPunctuationCodePoint(int32_t code_point);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_UTF8_UTIL_H_
