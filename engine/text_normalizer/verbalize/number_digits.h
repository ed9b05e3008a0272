// Digit helpers the verbalisers share: counting and splitting the decimal
// digits of a number, runs of equal digits, leading zeros and the decimal
// text of a number's magnitude. Digit strings are read as texts, so that
// runs longer than any integer keep every digit.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_NUMBER_DIGITS_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_NUMBER_DIGITS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

// The number of decimal digits of |n|: 0 for 0, at most 12 (larger
// numbers count 12).
int CountDigits(int64_t n);
// Appends the decimal digits of |n|, most significant first; 0 appends one
// 0.
void SplitDigits(std::vector<int>* digits, int64_t n);
// How many elements directly after index i equal element i.
int CountRepeats(const std::vector<int>& digits, size_t i);
// The decimal text of |n|; INT64_MIN included.
std::string MagnitudeText(int64_t n);
// The leading run of ASCII digits of `text`.
std::string LeadingDigits(const std::string& text);
// The run of decimal digits split into {leading zeros, rest}: "0042" gives
// {2, "42"}; an all-zero run keeps its last zero as the rest ("00" gives
// {1, "0"}) when `keep_last_zero`, else counts every zero.
size_t SplitLeadingZeros(const std::string& digits, bool keep_last_zero,
                         std::string* rest);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_NUMBER_DIGITS_H_
