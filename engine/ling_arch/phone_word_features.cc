// The articulatory class features, the syllable vowel, stress distances,
// content-word counts and phrase counts of LinguisticAttributes.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_error.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "engine/ling_arch/utterance_index.h"

namespace speech {
namespace lyrra {
namespace {

// Ordered class lists, ended by nullptr. The first class the phone has wins.
const char* const kMannerClasses[] = {"stop",    "fricative", "approximant",
                                      "lateral", "nasal",     "affricate",
                                      nullptr};
const char* const kPoaClasses[] = {"labial",  "dental", "alveolar",
                                   "postalveolar", "palatal", "velar",
                                   "glottal", nullptr};
const char* const kHeightClasses[] = {"close",   "nearclose", "closemid",
                                      "mid",     "openmid",   "nearopen",
                                      "open",    nullptr};
const char* const kPositionClasses[] = {"front", "nearfront", "central",
                                        "nearback", "back", nullptr};

// Reads the item's "name" as the phone and logs the item on failure.
bool WordPhoneOf(const LinguisticItem* item, std::string* phone) {
  if (GetText(item, "name", phone)) return true;
  LogItemError("Phoneme doesn't have name!", item);
  return false;
}

}  // namespace

// "sil" gives "sil", and a phone on the wrong side of the vowel test gives "none": the manner of a
// vowel, or the height of a consonant. Otherwise the first matching class is returned, or the
// error is logged and false returned.
bool LinguisticAttributes::ClassOfKind(const std::string& phone,
                                       bool for_vowels,
                                       const char* const* classes,
                                       const char* error,
                                       std::string* value) const {
  if (phone == "sil") {
    *value = "sil";
    return true;
  }
  if (IsVowel(phone) != for_vowels) {
    *value = "none";
    return true;
  }
  if (FirstClass(phone, classes, value)) return true;
  LYRRA_LOG_ERROR("%s", error);
  return false;
}

bool LinguisticAttributes::MannerOf(const std::string& phone,
                                    std::string* manner) const {
  const std::string error =
      "Cannot find manner feature for \"" + phone + "\"";
  return ClassOfKind(phone, false, kMannerClasses, error.c_str(), manner);
}

std::string LinguisticAttributes::Manner(const std::string& phone) const {
  // Returns "" on failure, the same as what Manner gives for no class.
  std::string manner;
  return MannerOf(phone, &manner) ? manner : "";
}

bool LinguisticAttributes::MannerFeature(const LinguisticUtterance&,
                                         const LinguisticItem* item,
                                         std::string* value) const {
  std::string phone;
  // Short-circuits, so an unnamed item never reaches the class search.
  return WordPhoneOf(item, &phone) && MannerOf(phone, value);
}

bool LinguisticAttributes::PoaFeature(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* value) const {
  std::string phone;
  if (!WordPhoneOf(item, &phone)) return false;
  const std::string error =
      "Couldn't find place of articulation feature for \"" + phone + "\"";
  return ClassOfKind(phone, false, kPoaClasses, error.c_str(), value);
}

bool LinguisticAttributes::HeightFeature(const LinguisticUtterance&,
                                         const LinguisticItem* item,
                                         std::string* value) const {
  std::string phone;
  if (!WordPhoneOf(item, &phone)) return false;
  const std::string error =
      "Couldn't find vowel height description for \"" + phone + "\"";
  return ClassOfKind(phone, true, kHeightClasses, error.c_str(), value);
}

namespace {

// The first entry of `entries` whose "target_" class holds the phone.
bool TargetClass(const LinguisticAttributes& attributes,
                 const std::string& phone, const char* const* entries,
                 std::string* value) {
  for (; *entries != nullptr; ++entries) {
    // Checks "target_" plus each entry, passing false as the last argument, unlike the
    // single-class lookups, which pass true.
    if (attributes.PhoneHasFeature(phone, std::string("target_") + *entries,
                                   false)) {
      *value = *entries;
      return true;
    }
  }
  return false;
}

}  // namespace

bool LinguisticAttributes::TarHeightFeature(const LinguisticUtterance& u,
                                            const LinguisticItem* item,
                                            std::string* value) const {
  std::string phone;
  if (!WordPhoneOf(item, &phone)) return false;
  // Non-diphthongs fall back to plain height. Diphthongs skip ClassOfKind, so they get no "sil" or
  // "none" handling.
  if (!PhoneHasFeature(phone, "diphthong", false)) {
    return HeightFeature(u, item, value);
  }
  if (TargetClass(*this, phone, kHeightClasses, value)) return true;
  LYRRA_LOG_ERROR("Cannot find vowel height description for \"%s\"",
                  phone.c_str());
  return false;
}

bool LinguisticAttributes::TarVposFeature(const LinguisticUtterance& u,
                                          const LinguisticItem* item,
                                          std::string* value) const {
  std::string phone;
  if (!WordPhoneOf(item, &phone)) return false;
  if (!PhoneHasFeature(phone, "diphthong", false)) {
    return VposFeature(u, item, value);
  }
  if (TargetClass(*this, phone, kPositionClasses, value)) return true;
  LYRRA_LOG_ERROR("Couldn't find vowel target position description for \"%s\"",
                  phone.c_str());
  return false;
}

// Returns the first vowel of the phoneme's syllable, or "sil" when the syllable has none.
bool LinguisticAttributes::SyllableVowelName(const LinguisticUtterance&,
                                             const LinguisticItem* item,
                                             std::string* value) const {
  if (item->parent() == nullptr) {
    LogItemError("Phoneme is in no syllable!", item);
    return false;
  }
  bool failed = false;
  bool found = false;
  ForEachDaughter(item->parent(), [&](const LinguisticItem* phoneme) {
    std::string phone;
    if (!GetText(phoneme, "name", &phone)) {
      LogItemError("Phoneme does not contain name!", phoneme);
      failed = true;
      return false;
    }
    // The walk ends at the first vowel, so an unnamed phoneme fails the feature only if it comes
    // before that vowel.
    if (!IsVowel(phone)) return true;
    *value = phone;
    found = true;
    return false;
  });
  if (failed) return false;
  if (!found) *value = "sil";
  return true;
}

bool LinguisticAttributes::StressDistance(const LinguisticUtterance& utterance,
                                          const LinguisticItem* item,
                                          bool forward,
                                          const char* missing_parent,
                                          std::string* value) const {
  const LinguisticItem* syllable = item->parent();
  if (syllable == nullptr) {
    LYRRA_LOG_ERROR("%s", missing_parent);
    return false;
  }
  // A cached index distance is used only when it is 0 or more. A negative value means the distance
  // is worked out below.
  const UtteranceIndex* index = utterance.index();
  const UtteranceIndex::StressDistances* distances =
      index == nullptr ? nullptr : index->Stress(syllable);
  if (distances != nullptr) {
    const int known = forward ? distances->next : distances->previous;
    if (known >= 0) {
      *value = IntToString(known);
      return true;
    }
  }
  int distance = 0;
  // Counts steps along the next or prev links until a syllable with stress "1". With syllables S0
  // S1 S2 and only S2 stressed, S0 forward gives 2. No stressed syllable gives "0".
  for (const LinguisticItem* s = forward ? syllable->next() : syllable->prev();
       s != nullptr; s = forward ? s->next() : s->prev()) {
    ++distance;
    std::string stress;
    if (GetText(s, "stress", &stress) && stress == "1") {
      *value = IntToString(distance);
      return true;
    }
  }
  *value = "0";
  return true;
}

bool LinguisticAttributes::NumSyllablesToNextStressedSyl(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  return StressDistance(utterance, item, true,
                        "Missing parent in NumSyllablesToNextStressedSyl",
                        value);
}

bool LinguisticAttributes::NumSyllablesToPreviousStressedSyl(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  return StressDistance(utterance, item, false,
                        "Missing parent in NumSyllablesToPreviousStressedSyl",
                        value);
}

bool LinguisticAttributes::ContentWordWalk(const LinguisticUtterance& utterance,
                                           const LinguisticItem* item,
                                           bool forward, bool to_first,
                                           const char* missing_parent,
                                           std::string* value) const {
  // The word is the phoneme's grandparent (phoneme > syllable > word), and a missing link at
  // either level is logged as the caller's message.
  const LinguisticItem* word =
      item->parent() == nullptr ? nullptr : item->parent()->parent();
  if (word == nullptr) {
    LYRRA_LOG_ERROR("%s", missing_parent);
    return false;
  }
  const UtteranceIndex* index = utterance.index();
  const UtteranceIndex::ContentWords* counts =
      index == nullptr ? nullptr : index->Content(word);
  // Unlike the stress cache, cached counts are used as they are, with no check for negative
  // values.
  if (counts != nullptr) {
    *value = IntToString(forward ? (to_first ? counts->to_next : counts->after)
                                 : (to_first ? counts->to_previous
                                             : counts->before));
    return true;
  }
  int count = 0;
  // Walks neighbouring words until the end or a "sil" word. A word is content when it lacks the
  // "word_type" class. For following words F F C sil, to_first gives 2, the function words before
  // the first content word, while the plain count gives 1, the content words.
  for (const LinguisticItem* w = forward ? word->next() : word->prev();
       w != nullptr; w = forward ? w->next() : w->prev()) {
    std::string name;
    // An unnamed neighbour fails the whole feature.
    if (!GetText(w, "name", &name)) {
      LogItemError("Word doesn't have name!", w);
      return false;
    }
    if (name == "sil") break;
    const bool content = !PhoneHasFeature(name, "word_type", true);
    if (to_first) {
      if (content) break;
      ++count;
    } else if (content) {
      ++count;
    }
  }
  *value = IntToString(count);
  return true;
}

bool LinguisticAttributes::NumContentWordsAfterThisInPhrase(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  return ContentWordWalk(utterance, item, true, false,
                         "Missing parent in NumContentWordsAfterThisInPhrase",
                         value);
}

bool LinguisticAttributes::NumContentWordsBeforeThisInPhrase(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  return ContentWordWalk(utterance, item, false, false,
                         "Missing parent in NumContentWordsBeforeThisInPhrase",
                         value);
}

bool LinguisticAttributes::NumWordsToNextContentWord(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  return ContentWordWalk(utterance, item, true, true,
                         "Missing parent in NumWordsToNextContentWord.", value);
}

bool LinguisticAttributes::NumWordsToPreviousContentWord(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  return ContentWordWalk(utterance, item, false, true,
                         "Missing parent in NumWordsToPreviousContentWord",
                         value);
}

int LinguisticAttributes::NumPhrases(const LinguisticUtterance& utterance) const {
  // A cached count is used only when it is 0 or more.
  if (utterance.index() != nullptr && utterance.index()->num_phrases() >= 0) {
    return utterance.index()->num_phrases();
  }
  // Starts at 1 and adds one for each non-"sil" phrase that has at least two phrases after it. For
  // sil P1 P2 sil this gives 2, since only P1 qualifies. An unnamed phrase returns 0.
  int count = 1;
  for (const LinguisticItem* phrase = utterance.phrase_stream()->head();
       phrase != nullptr; phrase = phrase->next()) {
    std::string name;
    if (!GetText(phrase, "name", &name)) {
      LogItemError("Phrase does not contain name!", phrase);
      return 0;
    }
    if (name != "sil" && phrase->next() != nullptr &&
        phrase->next()->next() != nullptr) {
      ++count;
    }
  }
  return count;
}

int LinguisticAttributes::BackwardPhrasePosition(
    const LinguisticUtterance& utterance, const LinguisticItem* item) const {
  // Mirrors the forward position against the total. With 3 phrases, forward position 1 gives 3.
  return NumPhrases(utterance) + 1 - ForwardPhrasePosition(utterance, item);
}

bool LinguisticAttributes::NumPhrasesInUtterance(
    const LinguisticUtterance& utterance, const LinguisticItem*,
    std::string* value) const {
  *value = IntToString(NumPhrases(utterance));
  return true;
}

bool LinguisticAttributes::BackwardPositionOfPhraseInUtterance(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  *value = IntToString(BackwardPhrasePosition(utterance, item));
  return true;
}

}  // namespace lyrra
}  // namespace speech
