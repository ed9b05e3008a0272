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
  // The syllable being composed and how far it has got.
  enum class Part { kNone, kLeading, kVowel, kTrailing };
  Part part = Part::kNone;
  int syllable = 0;
  std::vector<int> code_points;
  for (const int label : labels) {
    Part next;
    int add;
    if (label >= kLeadingFirst && label <= kLeadingLast) {
      next = Part::kLeading;
      add = (label - kLeadingFirst) * kHangulVowelCount * kHangulTrailingCount;
    } else if (label >= kVowelFirst && label <= kVowelLast) {
      next = Part::kVowel;
      add = (label - kVowelFirst) * kHangulTrailingCount;
    } else if (label >= kTrailingFirst && label <= kTrailingLast) {
      next = Part::kTrailing;
      add = label - (kHangulTrailingBase - kJamoLabelOffset);
    } else {
      LOG(ERROR) << "Cannot compose jamo: " << std::hex
                 << label + kJamoLabelOffset << std::dec;
      return false;
    }
    // A leading consonant may follow a finished syllable (or nothing); a
    // vowel only a leading consonant; a trailing consonant only a vowel.
    const bool in_order =
        next == Part::kLeading
            ? part == Part::kNone || part == Part::kVowel ||
                  part == Part::kTrailing
            : next == Part::kVowel ? part == Part::kLeading
                                   : part == Part::kVowel;
    if (!in_order) {
      LOG(ERROR) << "Invalid jamo sequence";
      return false;
    }
    if (next == Part::kLeading) {
      if (part != Part::kNone) code_points.push_back(syllable);
      syllable = kHangulSyllableFirst;
    }
    syllable += add;
    part = next;
  }
  if (part == Part::kLeading) {
    LOG(ERROR) << "Invalid jamo sequence";
    return false;
  }
  if (part != Part::kNone) code_points.push_back(syllable);
  return fst::LabelsToUTF8String(code_points, text);
}

}  // namespace speech
