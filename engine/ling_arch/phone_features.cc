// The phone-class features and the class-list phone features of
// LinguisticAttributes.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_error.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_attributes.h"

namespace speech {
namespace lyrra {
namespace {

// The phone of a feature's item; false, with the item's dump, without one.
bool PhoneOf(const LinguisticItem* item, std::string* phone) {
  // Reads the item's "name" text as the phone and logs the item on failure.
  if (GetText(item, "name", phone)) return true;
  LogItemError("Phoneme doesn't have name!", item);
  return false;
}

// Each class list ends in nullptr, and its order matters because FirstClass returns the first
// class that matches.
const char* const kVoicing[] = {"voiced", "unvoiced", nullptr};
const char* const kRounding[] = {"rounded", "unrounded", nullptr};
const char* const kDescription[] = {"vowel", "consonant", nullptr};
const char* const kMannerGroup[] = {"obstruent", "sonorant", nullptr};
const char* const kQuantity[] = {"long", "short", nullptr};
const char* const kVpos[] = {"front", "nearfront", "central", "nearback",
                             "back", nullptr};

}  // namespace

// Steps through the list up to the nullptr terminator. `value` is left untouched when no class
// holds.
bool LinguisticAttributes::FirstClass(const std::string& phone,
                                      const char* const* classes,
                                      std::string* value) const {
  for (; *classes != nullptr; ++classes) {
    if (PhoneHasFeature(phone, *classes, true)) {
      *value = *classes;
      return true;
    }
  }
  return false;
}

// "sil" short-circuits before any lookup. With vowels_only, any non-vowel gets "none" without a
// class search, so a quantity or vpos query on a consonant succeeds with "none".
bool LinguisticAttributes::PhoneClass(const std::string& phone,
                                      const char* const* classes,
                                      bool vowels_only,
                                      std::string* value) const {
  if (phone == "sil") {
    *value = "sil";
    return true;
  }
  if (vowels_only && !IsVowel(phone)) {
    *value = "none";
    return true;
  }
  return FirstClass(phone, classes, value);
}

bool LinguisticAttributes::PhoneClassFeature(const LinguisticUtterance&,
                                             const LinguisticItem* item,
                                             std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  // `value` comes in holding the class name to test. It stays as is when the phone has that class
  // and becomes "none" otherwise, so the caller must preset it.
  if (!PhoneHasFeature(phone, *value, true)) *value = "none";
  return true;
}

bool LinguisticAttributes::VoicingFeature(const LinguisticUtterance&,
                                          const LinguisticItem* item,
                                          std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  // Failure logs and returns false, and `value` is whatever PhoneClass left in it.
  if (PhoneClass(phone, kVoicing, false, value)) return true;
  LYRRA_LOG_ERROR("Couldn't find voicing feature for \"%s\"", phone.c_str());
  return false;
}

bool LinguisticAttributes::RoundingFeature(const LinguisticUtterance&,
                                           const LinguisticItem* item,
                                           std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  if (PhoneClass(phone, kRounding, false, value)) return true;
  LYRRA_LOG_ERROR("Couldn't find rounding feature for \"%s\"", phone.c_str());
  return false;
}

bool LinguisticAttributes::TarRoundingFeature(
    const LinguisticUtterance& utterance, const LinguisticItem* item,
    std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  // Non-diphthongs fall back to plain rounding. Diphthongs use the target_ classes, and
  // target_rounded is checked first.
  if (!PhoneHasFeature(phone, "diphthong", true)) {
    return RoundingFeature(utterance, item, value);
  }
  if (PhoneHasFeature(phone, "target_rounded", true)) {
    *value = "rounded";
    return true;
  }
  if (PhoneHasFeature(phone, "target_unrounded", true)) {
    *value = "unrounded";
    return true;
  }
  LYRRA_LOG_ERROR("Couldn't find rounding feature for \"%s\"", phone.c_str());
  return false;
}

bool LinguisticAttributes::DescriptionFeature(const LinguisticUtterance&,
                                              const LinguisticItem* item,
                                              std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  // Unlike the sibling features, a failed description still sets `value` to "none" before
  // returning false.
  if (PhoneClass(phone, kDescription, false, value)) return true;
  *value = "none";
  LYRRA_LOG_ERROR("No description feature for: %s", phone.c_str());
  return false;
}

bool LinguisticAttributes::MannerGroupFeature(const LinguisticUtterance&,
                                              const LinguisticItem* item,
                                              std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  if (PhoneClass(phone, kMannerGroup, false, value)) return true;
  LYRRA_LOG_ERROR("Cannot find manner group feature for \"%s\"",
                  phone.c_str());
  return false;
}

bool LinguisticAttributes::QuantityFeature(const LinguisticUtterance&,
                                           const LinguisticItem* item,
                                           std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  // Quantity and vowel position apply only to vowels, so consonants get "none".
  if (PhoneClass(phone, kQuantity, true, value)) return true;
  LYRRA_LOG_ERROR("Couldn't find quantity feature for \"%s\"", phone.c_str());
  return false;
}

bool LinguisticAttributes::VposFeature(const LinguisticUtterance&,
                                       const LinguisticItem* item,
                                       std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  if (PhoneClass(phone, kVpos, true, value)) return true;
  LYRRA_LOG_ERROR("Couldn't find vowel position description for \"%s\"",
                  phone.c_str());
  return false;
}

bool LinguisticAttributes::DiphthongFeature(const LinguisticUtterance&,
                                            const LinguisticItem* item,
                                            std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  // The order is "sil", then diphthong, then any plain vowel or consonant giving "none". A phone
  // with none of these classes is an error.
  if (phone == "sil") {
    *value = "sil";
    return true;
  }
  if (PhoneHasFeature(phone, "diphthong", true)) {
    *value = "diphthong";
    return true;
  }
  if (PhoneHasFeature(phone, "vowel", true) ||
      PhoneHasFeature(phone, "consonant", true)) {
    *value = "none";
    return true;
  }
  LYRRA_LOG_ERROR("Couldn't find diphthong feature for \"%s\"", phone.c_str());
  return false;
}

bool LinguisticAttributes::VoicingTypeFeature(const LinguisticUtterance&,
                                              const LinguisticItem* item,
                                              std::string* value) const {
  std::string phone;
  if (!PhoneOf(item, &phone)) return false;
  // Never fails once the phone is named. "sil" and unvoiced phones give "unvoiced", and any other
  // phone gives the item's own "voicing_type" text, or "none" without it.
  if (phone == "sil" || PhoneHasFeature(phone, "unvoiced", true)) {
    *value = "unvoiced";
  } else if (!GetText(item, "voicing_type", value)) {
    *value = "none";
  }
  return true;
}

bool LinguisticAttributes::SonorantPollutionFeature(
    const LinguisticUtterance&, const LinguisticItem* item,
    std::string* value) const {
  std::string phone;
  if (!GetText(item, "name", &phone)) {
    LogItemError("Phoneme does not contain name!", item);
    return false;
  }
  // A sonorant here is a vowel, approximant or lateral. A non-sonorant, or the last item in the
  // stream, gives "0" without looking at a neighbour.
  const bool sonorant = PhoneHasFeature(phone, "vowel", true) ||
                        PhoneHasFeature(phone, "approximant", true) ||
                        PhoneHasFeature(phone, "lateral", true);
  if (!sonorant || item->next() == nullptr) {
    *value = "0";
    return true;
  }
  const LinguisticItem* next = item->next();
  std::string next_phone;
  // An unnamed next item fails the whole feature even though the current item is valid.
  if (!GetText(next, "name", &next_phone)) {
    LogItemError("Next phoneme does not contain name!", next);
    return false;
  }
  // A next nasal, approximant or lateral yields that phone's own name. A next vowel yields "v",
  // and anything else "0".
  if (PhoneHasFeature(next_phone, "nasal", true) ||
      PhoneHasFeature(next_phone, "approximant", true) ||
      PhoneHasFeature(next_phone, "lateral", true)) {
    *value = next_phone;
  } else if (PhoneHasFeature(next_phone, "vowel", true)) {
    *value = "v";
  } else {
    *value = "0";
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
