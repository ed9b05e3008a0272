// Hangul syllable decomposition (the Unicode Standard's conjoining-jamo
// arithmetic): a precomposed syllable U+AC00..U+D7A3 is
//
//   0xAC00 + (leading * 21 + vowel) * 28 + trailing
//
// with the leading consonant U+1100 + leading, the vowel U+1161 + vowel
// and, when trailing is not 0, the trailing consonant U+11A7 + trailing.

#ifndef ENGINE_PHONOLOGY_HANGUL_SYLLABLE_H_
#define ENGINE_PHONOLOGY_HANGUL_SYLLABLE_H_

#include <vector>

namespace speech {

constexpr int kHangulSyllableFirst = 0xAC00;
constexpr int kHangulSyllableLast = 0xD7A3;
constexpr int kHangulLeadingFirst = 0x1100;
constexpr int kHangulVowelFirst = 0x1161;
constexpr int kHangulTrailingBase = 0x11A7;  // trailing index 0: none
constexpr int kHangulVowelCount = 21;
constexpr int kHangulTrailingCount = 28;

// Appends the jamo of syllable `c` (leading consonant, vowel, and the
// trailing consonant when there is one) to *out, or `c` itself when it is
// not a precomposed syllable.
void DecomposeHangulSyllable(int c, std::vector<int>* out);

}  // namespace speech

#endif  // ENGINE_PHONOLOGY_HANGUL_SYLLABLE_H_
