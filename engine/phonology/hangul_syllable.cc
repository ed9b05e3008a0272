/*
 * Splits a precomposed Hangul syllable into its conjoining jamo by index arithmetic and passes any
 * other code point through.
 */
#include "engine/phonology/hangul_syllable.h"

namespace speech {

void DecomposeHangulSyllable(int c, std::vector<int>* out) {
  if (c < kHangulSyllableFirst || c > kHangulSyllableLast) {
    out->push_back(c);
    return;
  }
  // E.g. 0xD55C has index 10588 = 18 * 588 + 4, giving 0x1112, 0x1161 and 0x11AB.
  const int index = c - kHangulSyllableFirst;
  constexpr int kPerLeading = kHangulVowelCount * kHangulTrailingCount;
  out->push_back(kHangulLeadingFirst + index / kPerLeading);
  out->push_back(kHangulVowelFirst +
                 (index % kPerLeading) / kHangulTrailingCount);
  const int trailing = index % kHangulTrailingCount;
  if (trailing != 0) out->push_back(kHangulTrailingBase + trailing);
}

}  // namespace speech
