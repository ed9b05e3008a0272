// The prosodic and word features of LinguisticAttributes: name, stress,
// emphasis, phrasing and word type.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_error.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_attributes.h"

namespace speech {
namespace lyrra {
namespace {

// `phoneme` must be non-null. The result is null when the phoneme has no syllable.
const LinguisticItem* WordOf(const LinguisticItem* phoneme) {
  const LinguisticItem* syllable = phoneme->parent();
  return syllable == nullptr ? nullptr : syllable->parent();
}

std::string WordNameOrUnknown(const LinguisticItem* word) {
  std::string name;
  // Gives a printable name for log messages when the word has no "name" text.
  return GetText(word, "name", &name) ? name : "UNKNOWN";
}

}  // namespace

bool LinguisticAttributes::NameFeature(const LinguisticUtterance&,
                                       const LinguisticItem* item,
                                       std::string* value) const {
  if (GetText(item, "name", value)) return true;
  LYRRA_LOG_ERROR("Feature 'name' not found");
  return false;
}

bool LinguisticAttributes::StressFeature(const LinguisticUtterance&,
                                         const LinguisticItem* item,
                                         std::string* value) const {
  // A phoneme with no parent syllable reports "sil" and succeeds instead of failing.
  const LinguisticItem* syllable = item->parent();
  if (syllable == nullptr) {
    *value = "sil";
    return true;
  }
  if (GetText(syllable, "stress", value)) return true;
  LYRRA_LOG_ERROR("Bad lexicon entry for word \"%s\" (no stress!)",
                  WordNameOrUnknown(syllable->parent()).c_str());
  return false;
}

bool LinguisticAttributes::LeftStressFeature(const LinguisticUtterance&,
                                             const LinguisticItem* item,
                                             std::string* value) const {
  // "-1" covers both the first phoneme and a previous phoneme that has no syllable.
  const LinguisticItem* previous = item->prev();
  if (previous == nullptr || previous->parent() == nullptr) {
    *value = "-1";
    return true;
  }
  *value = RequiredText(previous->parent(), "stress");
  return true;
}

bool LinguisticAttributes::EmphasisFeature(const LinguisticUtterance&,
                                           const LinguisticItem* item,
                                           std::string* value) const {
  // A word without an "emphasis" text reads as "false"; this feature always succeeds.
  if (!GetText(WordOf(item), "emphasis", value)) *value = "false";
  return true;
}

bool LinguisticAttributes::PhrasingFeature(const LinguisticUtterance&,
                                           const LinguisticItem* item,
                                           std::string* value) const {
  std::string phone;
  if (!GetText(item, "name", &phone)) {
    LogItemError("Phoneme doesn't have a name!", item);
    return false;
  }
  // Silence phonemes are handled before any syllable lookup, so they need no parent.
  if (phone == "sil") {
    *value = "sil";
    return true;
  }
  const LinguisticItem* syllable = item->parent();
  if (syllable == nullptr) {
    LogItemError("Phoneme is in no syllable!", item);
    return false;
  }
  const LinguisticItem* word = syllable->parent();
  const Val* question = FindFeature(word, "question");
  // Only a BOOL-typed true "question" feature counts; any other type or a missing feature counts
  // as not a question.
  const bool is_question =
      question != nullptr && question->type() == Val::BOOL && question->GetBool();
  const LinguisticItem* next = syllable->next();
  // "s-final" applies when the syllable has no next syllable or only one after it.
  if (next == nullptr || next->next() == nullptr) {
    *value = is_question ? "s-final-q" : "s-final";
    return true;
  }
  std::string stress;
  if (!GetText(next, "stress", &stress)) {
    LYRRA_LOG_ERROR(
        "word \"%s\": phone \"%s\": Next syllable does not contain stress!",
        WordNameOrUnknown(word).c_str(), phone.c_str());
    return false;
  }
  *value = stress == "sil" ? "p-final" : "mid";
  return true;
}

bool LinguisticAttributes::WordTypeFeature(const LinguisticUtterance&,
                                           const LinguisticItem* item,
                                           std::string* value) const {
  std::string phone;
  if (!GetText(item, "name", &phone)) {
    LogItemError("Phoneme does not contain name!", item);
    return false;
  }
  if (phone == "sil") {
    *value = "sil";
    return true;
  }
  std::string word;
  if (!GetText(WordOf(item), "name", &word)) {
    LogItemError("Word does not contain name!", item);
    return false;
  }
  *value = PhoneHasFeature(word, "word_type", true) ? word : "content";
  return true;
}

// Both this feature and WordPosFeature ignore the item and always write the same constant.
bool LinguisticAttributes::TobiEndToneFeature(const LinguisticUtterance&,
                                              const LinguisticItem*,
                                              std::string* value) const {
  *value = "L";
  return true;
}

bool LinguisticAttributes::WordPosFeature(const LinguisticUtterance&,
                                          const LinguisticItem*,
                                          std::string* value) const {
  *value = "content";
  return true;
}

}  // namespace lyrra
}  // namespace speech
