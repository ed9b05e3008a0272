/*
 * Chooses, for each French word with more than one lexicon pronunciation, one of its variant IDs,
 * judged by the word that follows. Process walks the words from head to tail. VariantIds lists a
 * word's IDs from the lexicon's pronunciation map, stripping the "<language>." prefix for a
 * combined lexicon. Choose then maps the pattern of those IDs, together with a NextWord view of
 * the following word, to a choice. NextWord reads the following word's name at most once, on the
 * first question that needs it.
 */
#include "engine/text_normalizer/resolve_variants/resolve_variants_fr.h"

#include <cstring>
#include <map>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_variants/word_features.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

// What follows a word; the next word's features are read only when asked.
class NextWord {
 public:
  explicit NextWord(const LinguisticItem* next) : next_(next) {}

  bool Consonant() const {
    if (!Exists()) return false;
    // Only lower-case consonant letters count, so "Porte", "hibou", a digit or an empty name all
    // count as open.
    const char first = name_.empty() ? '\0' : name_[0];
    return first != '\0' && std::strchr("bcdfgjklmnpqrstvwxz", first) != nullptr;
  }
  // Anything else after a word: a vowel letter, h, y, upper case, a digit.
  bool Open() const { return Exists() && !Consonant(); }
  bool None() const { return !Exists(); }
  bool Proper() const {
    // Proper reads the next item directly, without Exists, so it also answers for a following
    // "sil".
    return next_ != nullptr && n::HasFeature(*next_, n::kProper);
  }

 private:
  // A next word that is not "sil".
  bool Exists() const {
    if (next_ == nullptr) return false;
    // The name is cached in mutable members, so these const questions read the next word's
    // features only once.
    if (!read_) {
      name_ = n::RequiredValueText(next_->features(), n::kName);
      read_ = true;
    }
    return name_ != n::kSilence;
  }

  const LinguisticItem* next_;
  mutable bool read_ = false;
  mutable std::string name_;
};

std::string Choose(const std::string& name,
                   const std::vector<std::string>& ids, const NextWord& next) {
  // The IDs come from a std::map, so they are sorted; for "tout" the order is "liased.0",
  // "unliased.mute.0", "unliased.unmute.0".
  switch (ids.size()) {
    case 0:
    // Reached, for example, by the toy "deux", whose two pronunciations share the ID "x.0" and so
    // give one map entry.
    case 1:
      LYRRA_LOG_ERROR(
          "%s has less than 2 variant_ids but more than 1 pronunciation.",
          name.c_str());
      return "0";
    case 2:
      // A mute word sounds its final letter only before a consonant: "porte table" gives
      // "unmute.0", while an open word, a pause or the end keeps "mute.0".
      if (ids[0] == "mute.0") return next.Consonant() ? "unmute.0" : "mute.0";
      if (ids[0] == "liased.0") {
        // Liaison needs an open next word that is not "proper", so "les hibou(proper true ;)"
        // gives "unliased.0".
        return next.Open() && !next.Proper() ? "liased.0" : "unliased.0";
      }
      if (ids[0] == "determiner.0") return "determiner.0";
      // For any other pair, the first ID is taken before an open word and the second otherwise,
      // including at a pause or the end.
      return next.Open() ? ids[0] : ids[1];
    case 3:
      if (ids[0] == "liased.0") {
        if (ids[1] == "unliased.mute.0") {
          if (next.Consonant()) return "unliased.unmute.0";
          if (next.Open() && !next.Proper()) return "liased.0";
          return "unliased.mute.0";
        }
        // Triples sorted as "liased.0", "noun.0", "unliased.0" take "unliased.0" whatever follows,
        // even before a vowel.
        if (ids[1] == "noun.0") return "unliased.0";
        LYRRA_LOG_ERROR("%s has an unexpected second variant_id %s.",
                        name.c_str(), ids[1].c_str());
        return "0";
      }
      // For other triples, the third ID is taken before a consonant, the first before an open
      // word, and the second at a pause or the end; "trois" thus gives "c.0", "a.0" or "b.0".
      if (next.Consonant()) return ids[2];
      if (next.Open()) return ids[0];
      return ids[1];
    default:
      LYRRA_LOG_ERROR("%s has more than 3 variants. Not expected.",
                      name.c_str());
      return "0";
  }
}

}  // namespace

std::vector<std::string> ResolveVariantsFr::VariantIds(
    const std::string& name) const {
  const std::map<std::string, std::string> pronunciations =
      lexicon()->GetPronunciationMap(name);
  std::vector<std::string> ids;
  // A non-combined lexicon, such as the compressed one of the tests, has its IDs used as they are.
  if (lexicon()->type() != kLexiconTypeCombined) {
    for (const auto& pronunciation : pronunciations) {
      ids.push_back(pronunciation.first);
    }
    return ids;
  }
  const std::string prefix =
      n::RequiredValueText(*params(), "language") + ".";
  for (const auto& pronunciation : pronunciations) {
    // This is a search, not a prefix test: the text after the first occurrence anywhere in the ID
    // is kept, and an ID without the prefix becomes an empty string.
    const size_t at = pronunciation.first.find(prefix);
    ids.push_back(at == std::string::npos
                      ? ""
                      : pronunciation.first.substr(at + prefix.size()));
  }
  return ids;
}

bool ResolveVariantsFr::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  for (LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    if (n::HasFeature(*word, n::kVariant)) continue;
    const std::string name = n::RequiredValueText(word->features(), n::kName);
    std::string choice = "0";
    // A null lexicon leaves every word at "0".
    if (lexicon() != nullptr && lexicon()->NumVariants(name) > 1) {
      choice = Choose(name, VariantIds(name), NextWord(word->next()));
    }
    word->features().SetString(n::kVariant, choice);
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveVariantsFr);

}  // namespace lyrra
}  // namespace speech
