/*
 * Settles liaison consonants at word ends. A pronunciation ending in a configured liaison phone
 * followed by the archiphoneme symbol keeps the phone before a vowel-initial next word and loses
 * it otherwise. Process walks from the last word to the first, so the next word's "pron" has
 * already been written by this pass when LiaisonBefore reads it. Setup must run first to load the
 * symbol, liaison phones and vowels.
 */
#include "engine/text_normalizer/resolve_archiphonemes/resolve_liaisons_fr.h"

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_archiphonemes/word_pronunciation.h"
#include "engine/text_normalizer/resolve_variants/word_features.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

}  // namespace

bool ResolveLiaisonsFr::Setup() {
  const char* const kPaths[] = {"phone_defs.archiphonemes.symbol",
                                "phone_defs.archiphonemes.liaisons",
                                "phone_defs.archiphonemes.vowels"};
  const char* const kMessages[] = {
      "Phonology file does note contain an archiphoneme symbol",
      "Phonology file does not contain a vector of liaison phonemes",
      "Phonology file does not contain a vector of vowels"};
  // Stops at the first missing path; index 0 is the symbol, 1 the liaison list and 2 the vowels.
  for (int i = 0; i < 3; ++i) {
    if (!params()->HasPath(kPaths[i])) {
      LYRRA_LOG_ERROR("%s", kMessages[i]);
      return false;
    }
    const Val& value = *params()->GetPath(kPaths[i]);
    if (i == 0) {
      symbol_ = n::ValueText(value);
    } else {
      n::InsertListTexts(value, i == 1 ? &liaisons_ : &vowels_);
    }
  }
  return true;
}

bool ResolveLiaisonsFr::LiaisonBefore(const LinguisticItem* next) const {
  // The end of the utterance, a silence word, a word with "proper" or without "pron", and an empty
  // pron all block the liaison.
  if (next == nullptr) return false;
  if (n::RequiredValueText(next->features(), n::kName) == n::kSilence) {
    return false;
  }
  if (n::HasFeature(*next, n::kProper) || !n::HasFeature(*next, n::kPron)) {
    return false;
  }
  const std::string pron = n::RequiredValueText(next->features(), n::kPron);
  return !pron.empty() && vowels_.count(pron.substr(0, 1)) != 0;
}

bool ResolveLiaisonsFr::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  LinguisticStream* words = output->utterance->word_stream();
  int position = words->Size() - 1;
  for (LinguisticItem* word = words->tail(); word != nullptr;
       word = word->prev(), --position) {
    std::string p;
    // A word whose lookup fails is skipped; if it has no "pron", it blocks the liaison of the word
    // before.
    if (!WordPronunciation(*word, position, lexicon(), output->user_lexicon,
                           *params(), MissingVariantReport::kWarning, &p)) {
      continue;
    }
    const size_t length = p.size();
    // Configured phones are compared with single characters.
    const bool liaison = length >= 2 && symbol_.size() == 1 &&
                         p[length - 1] == symbol_[0] &&
                         liaisons_.count(p.substr(length - 2, 1)) != 0;
    // Worked: "l e1 z*" has length 7. Before "a1 . m i1" the symbol goes, giving "l e1 z". Before
    // "t a1" the last three characters " z*" go, giving "l e1". A bare "z*" (length 2) keeps its
    // "z" in every case.
    if (liaison) {
      if (LiaisonBefore(word->next())) {
        p.pop_back();
      } else if (length >= 3) {
        p.resize(length - 3);
      }
    }
    // Every word whose lookup succeeds gets "pron", whether it changed or not.
    word->features().SetString(n::kPron, p);
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveLiaisonsFr);

}  // namespace lyrra
}  // namespace speech
