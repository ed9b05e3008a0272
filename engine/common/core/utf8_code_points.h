// Conversion between UTF-8 text and code points.
//
// Both directions use the original six-byte form of UTF-8: sequences of up
// to six bytes carry values of up to 31 bits. Beyond the lead-byte patterns
// the decoder checks only for overlong forms; surrogates and values above
// U+10FFFF pass through in both directions.

#ifndef ENGINE_COMMON_CORE_UTF8_CODE_POINTS_H_
#define ENGINE_COMMON_CORE_UTF8_CODE_POINTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

// Appends the code points of `text` to `code_points` (which is not emptied).
//
// Malformed input never fails:
//  - a byte that cannot start a character (a continuation byte, 0xFE, 0xFF)
//    appends U+FFFD;
//  - a byte that should continue a sequence but does not appends U+FFFD for
//    the broken sequence and is then decoded as the start of the next one;
//  - an overlong sequence (a value written with more bytes than it needs)
//    appends one U+FFFD, so that no character can hide behind a longer form;
//  - a sequence cut short by the end of the text appends nothing.
void DecodeUtf8(const std::string& text, std::vector<int32_t>* code_points);

// Returns the UTF-8 encoding of `code_points`. Values are compared as signed
// numbers: a negative value is written as its low eight bits in one byte.
std::string EncodeUtf8(const std::vector<int32_t>& code_points);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_UTF8_CODE_POINTS_H_
