/*
 * Compares two lexicons through the Lexicon interface and logs only the first difference it finds,
 * at error level. CompareLexicons runs three stages in a fixed order, and each stage stops at its
 * first mismatch. It first compares the sorted word-ID lists, then the phonemes of the first
 * pronunciation of each word ID. Last, through CompareSpellings, it compares the sorted spelling
 * lists and the word IDs behind each spelling. The spelling stage runs only when both lexicons are
 * of the combined or the Marisa kind.
 */
#include "engine/phonology/lexicon/lexicon_comparison.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace lyrra {
namespace {

// Sorting lets two lexicons that list the same entries in different orders compare equal, e.g.
// {"dog", "cat"} and {"cat", "dog"} both become {"cat", "dog"}.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

bool IsCombinedOrMarisa(int type) {
  return type == kLexiconTypeCombined || type == kLexiconTypeMarisa;
}

// Spellings are compared pairwise after sorting. For each spelling, the word IDs of both lexicons
// are compared in the order GetWordIdsForSpelling returns them, without sorting. So the same IDs
// in a different order count as a mismatch.
bool CompareSpellings(const Lexicon& lexicon, const Lexicon& other) {
  LYRRA_LOG_DEBUG("[lexicon] Comparing spellings ...");
  const std::vector<std::string> spellings = Sorted(lexicon.GetAllSpellings());
  const std::vector<std::string> other_spellings =
      Sorted(other.GetAllSpellings());
  // The lengths are checked first so that the index loop below can read other_spellings[i] for
  // every i.
  if (spellings.size() != other_spellings.size()) {
    LYRRA_LOG_ERROR(
        "Spelling list lengths mismatch: (this) %d spellings != (other) %d "
        "spellings",
        static_cast<int>(spellings.size()),
        static_cast<int>(other_spellings.size()));
    return false;
  }
  for (size_t i = 0; i < spellings.size(); ++i) {
    const std::string& spelling = spellings[i];
    if (spelling != other_spellings[i]) {
      LYRRA_LOG_ERROR("Mismatch: (this) \"%s\" <--> (other) \"%s\"\n",
                      spelling.c_str(), other_spellings[i].c_str());
      return false;
    }
    // Both lexicons are queried with the same spelling, which the check above has shown to be
    // present in both lists.
    const std::vector<std::string> ids = lexicon.GetWordIdsForSpelling(spelling);
    const std::vector<std::string> other_ids =
        other.GetWordIdsForSpelling(spelling);
    if (ids.size() != other_ids.size()) {
      LYRRA_LOG_ERROR(
          "Word ID lists mismatch for spelling \"%s\": (this) %d != (other) %d",
          spelling.c_str(), static_cast<int>(ids.size()),
          static_cast<int>(other_ids.size()));
      return false;
    }
    // Word IDs are compared by position, so index k names the first ID that differs.
    for (size_t k = 0; k < ids.size(); ++k) {
      if (ids[k] != other_ids[k]) {
        LYRRA_LOG_ERROR(
            "Word IDs number %d mismatch for spelling \"%s\": (this) %s != "
            "(other) %s",
            static_cast<int>(k), spelling.c_str(), ids[k].c_str(),
            other_ids[k].c_str());
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Returns true without comparing anything only when neither lexicon is of the combined kind. When
// just one of them is combined, the word-ID and pronunciation stages still run.
bool CompareLexicons(const Lexicon& lexicon, const Lexicon& other) {
  if (lexicon.type() != kLexiconTypeCombined &&
      other.type() != kLexiconTypeCombined) {
    LYRRA_LOG_WARNING("[lexicon] Not comparing spellings lexicons");
    return true;
  }
  LYRRA_LOG_DEBUG("[lexicon] Comparing word ID lists ...");
  // With equal lengths, the first index that differs names the mismatch. For example, (cat, dog)
  // against (cat, dig) stops at index 1 and logs "dog" <--> "dig".
  const std::vector<std::string> ids = Sorted(lexicon.GetAllWordIds());
  const std::vector<std::string> other_ids = Sorted(other.GetAllWordIds());
  if (ids.size() != other_ids.size()) {
    LYRRA_LOG_ERROR(
        "Word ID list lengths mismatch: (this) %d word ids != (other) %d word "
        "ids",
        static_cast<int>(ids.size()), static_cast<int>(other_ids.size()));
    return false;
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != other_ids[i]) {
      LYRRA_LOG_ERROR("Mismatch: (this) \"%s\" <--> (other) \"%s\"\n",
                      ids[i].c_str(), other_ids[i].c_str());
      return false;
    }
  }

  LYRRA_LOG_DEBUG("[lexicon] Comparing pronunciations ...");
  // Only variant 0 is compared, so lexicons that differ only in later pronunciation variants
  // compare equal. Since ids and other_ids are equal here, each ID exists in both lexicons.
  for (const std::string& id : ids) {
    const std::vector<std::string> phones = lexicon.GetPhonemes(id, 0);
    const std::vector<std::string> other_phones = other.GetPhonemes(id, 0);
    if (phones.size() != other_phones.size()) {
      LYRRA_LOG_ERROR(
          "Test failed for word ID \"%s\": Mismatching number of phonemes",
          id.c_str());
      return false;
    }
    for (size_t k = 0; k < phones.size(); ++k) {
      if (phones[k] != other_phones[k]) {
        LYRRA_LOG_ERROR(
            "Test failed for word ID \"%s\": (this) \"%s\" != (other) \"%s\"",
            id.c_str(), phones[k].c_str(), other_phones[k].c_str());
        return false;
      }
    }
  }

  // Thanks to the order of the && operands, CompareSpellings is called only when both kinds
  // qualify. A combined lexicon compared with a lexicon of any other kind returns true right after
  // the pronunciation stage.
  if (IsCombinedOrMarisa(lexicon.type()) && IsCombinedOrMarisa(other.type()) &&
      !CompareSpellings(lexicon, other)) {
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
