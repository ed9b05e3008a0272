// HangeulJamoLabelUtil: Korean text to conjoining-jamo labels and back.
// A jamo code point c in U+1100..U+11C2 has the label c - 0x10FF (U+1100 is
// label 1). Text becomes labels by decomposing every precomposed syllable
// into its jamo; any other code point outside the jamo block has no label.
// Labels become text by composing syllables of a leading consonant (labels
// 1..19), a vowel (98..118) and an optional trailing consonant (169..195),
// in that order.

#ifndef ENGINE_PHONOLOGY_HANGEUL_JAMO_LABEL_UTIL_H_
#define ENGINE_PHONOLOGY_HANGEUL_JAMO_LABEL_UTIL_H_

#include <string>
#include <vector>

#include "engine/phonology/label_util.h"

namespace speech {

class HangeulJamoLabelUtil : public LabelUtil {
 public:
  // False without a message for a code point that is neither a syllable
  // nor a jamo; false after the decoder's message for invalid UTF-8.
  bool StringToLabels(const std::string& text,
                      std::vector<int>* labels) override;

  // False after "Cannot compose jamo: <code point in hex>" for a label that
  // is no leading consonant, vowel or trailing consonant, and after
  // "Invalid jamo sequence" for jamo out of order (a vowel without its
  // leading consonant, a second vowel, a syllable without a vowel, ...).
  bool LabelsToString(const std::vector<int>& labels,
                      std::string* text) override;
};

}  // namespace speech

#endif  // ENGINE_PHONOLOGY_HANGEUL_JAMO_LABEL_UTIL_H_
