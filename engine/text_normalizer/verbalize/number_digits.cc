/*
 * Small digit helpers that work on magnitudes and digit texts, so signs and integer overflow do
 * not change digit counts or runs.
 */
#include "engine/text_normalizer/verbalize/number_digits.h"

namespace speech {
namespace lyrra {

int CountDigits(int64_t n) {
  int64_t scale = 1;
  for (int k = 0; k < 12; ++k) {
    // Division truncates toward zero, so negatives count like positives: 345 stops at k = 3 and -5
    // at k = 1.
    if (n / scale == 0) return k;
    scale *= 10;
  }
  return 12;
}

void SplitDigits(std::vector<int>* digits, int64_t n) {
  for (char c : MagnitudeText(n)) digits->push_back(c - '0');
}

int CountRepeats(const std::vector<int>& digits, size_t i) {
  int count = 0;
  // {1, 1, 1, 2} at i = 0 gives 2, because the count stops at the first different element.
  for (size_t j = i + 1; j < digits.size() && digits[j] == digits[i]; ++j) {
    ++count;
  }
  return count;
}

std::string MagnitudeText(int64_t n) {
  // Negating in unsigned arithmetic keeps INT64_MIN from overflowing.
  uint64_t magnitude =
      n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  return std::to_string(magnitude);
}

std::string LeadingDigits(const std::string& text) {
  size_t end = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(0, end);
}

size_t SplitLeadingZeros(const std::string& digits, bool keep_last_zero,
                         std::string* rest) {
  size_t zeros = 0;
  while (zeros < digits.size() && digits[zeros] == '0') ++zeros;
  // With keep_last_zero, "000" gives 2 and "0"; an empty text gives 0 and an empty rest.
  if (zeros == digits.size() && zeros > 0 && keep_last_zero) --zeros;
  *rest = digits.substr(zeros);
  return zeros;
}

}  // namespace lyrra
}  // namespace speech
