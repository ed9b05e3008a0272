#include "engine/phonology/hangeul_jamo_label_util.h"

#include <fst/icu.h>

#include "base/logging.h"
#include "engine/phonology/hangul_syllable.h"

namespace speech {
namespace {

// Labels are jamo code points less this offset.
constexpr int kJamoLabelOffset = 0x10FF;
constexpr int kJamoFirst = 0x1100;
constexpr int kJamoLast = 0x11C2;

constexpr int kLeadingFirst = 1;     // U+1100
constexpr int kLeadingLast = 19;     // U+1112
constexpr int kVowelFirst = 98;      // U+1161
constexpr int kVowelLast = 118;      // U+1175
constexpr int kTrailingFirst = 169;  // U+11A8
constexpr int kTrailingLast = 195;   // U+11C2

}  // namespace

bool HangeulJamoLabelUtil::StringToLabels(const std::string& text,
                                          std::vector<int>* labels) {
  std::vector<int> code_points;
  if (!fst::UTF8StringToLabels(text, &code_points)) return false;
  labels->clear();
  labels->reserve(3 * code_points.size());
  for (const int c : code_points) DecomposeHangulSyllable(c, labels);
  for (int& entry : *labels) {
    if (entry < kJamoFirst || entry > kJamoLast) return false;
    entry -= kJamoLabelOffset;
  }
  return true;
}

bool HangeulJamoLabelUtil::LabelsToString(const std::vector<int>& labels,
                                          std::string* text) {
  // The syllable being composed; 0 for none. Composition only adds: vowels
  // and trailing consonants are not checked for order or number, and a
  // value that is not a syllable fails when it is flushed.
  int pending = 0;
  std::vector<int> code_points;
  const auto flush = [&pending, &code_points]() {
    if (pending == 0) return true;
    if (pending < kHangulSyllableFirst || pending > kHangulSyllableLast) {
      LOG(ERROR) << "Invalid jamo sequence";
      return false;
    }
    code_points.push_back(pending);
    pending = 0;
    return true;
  };
  for (const int label : labels) {
    if (label >= kLeadingFirst && label <= kLeadingLast) {
      if (!flush()) return false;
      pending = kHangulSyllableFirst + (label - kLeadingFirst) *
                                           kHangulVowelCount *
                                           kHangulTrailingCount;
    } else if (label >= kVowelFirst && label <= kVowelLast) {
      pending += (label - kVowelFirst) * kHangulTrailingCount;
    } else if (label >= kTrailingFirst && label <= kTrailingLast) {
      pending += label - (kHangulTrailingBase - kJamoLabelOffset);
    } else {
      LOG(ERROR) << "Cannot compose jamo: " << std::hex
                 << label + kJamoLabelOffset << std::dec;
      return false;
    }
  }
  if (!flush()) return false;
  return fst::LabelsToUTF8String(code_points, text);
}

}  // namespace speech
