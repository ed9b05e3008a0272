/*
 * Picks, for each word of an utterance, between its full pronunciation (variant "0") and its
 * reduced one (variant "1"). Setup fills the vowel set and four word sets from the params and must
 * succeed before Process, which reads only those sets and the lexicon. Process walks the words
 * from last to first. As a result, the facts about the following word are already known when a
 * word is decided: whether it is a pause, and whether its chosen pronunciation begins with a
 * vowel.
 */
#include "engine/text_normalizer/resolve_variants/resolve_variants_basic.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_variants/word_features.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

struct WordList {
  const char* path;
  const char* message;
  std::set<std::string>* set;
};

}  // namespace

bool ResolveVariantsBasic::Setup() {
  const Val* phone_defs = params()->Get("phone_defs");
  // Any "phone_defs" that is not a feature tree, such as a flat string, is treated like one
  // without "vowel".
  const TreeMap* defs =
      phone_defs->type() == Val::FEATS ? phone_defs->GetFeats() : nullptr;
  if (defs == nullptr || !defs->Contains("vowel")) {
    LYRRA_LOG_ERROR("Cannot find vowel list in params");
    return false;
  }
  n::InsertListTexts(*defs->Get("vowel"), &vowels_);
  const WordList lists[] = {
      {"text_norm.variants.reduce_except_next_vowel",
       "Textnorm params does not contain reduce_except_next_vowel "
       "textnorm.variants.reduce_except_next_vowel = { \"foo\", ...,} ;",
       &reduce_except_next_vowel_},
      {"text_norm.variants.reduce_except_init_final",
       "Textnorm params does not contain reduce_except_init_final "
       "textnorm.variants.reduce_except_init_final = { \"foo\", ...,} ;",
       &reduce_except_init_final_},
      {"text_norm.variants.reduce_never",
       "Textnorm params does not contain reduce_never "
       "textnorm.variants.reduce_never = { \"foo\", ...,} ;",
       &reduce_never_},
      {"word_type.function",
       "Textnorm params does not contain word_type.function "
       "word_type.function = { \"foo\", ...,} ;",
       &function_words_},
  };
  // Every path is checked before any list is filled, so the first missing one in this order is the
  // one logged. A failure leaves the four word sets unchanged, although the vowel set is already
  // filled by then.
  for (const WordList& list : lists) {
    if (!params()->HasPath(list.path)) {
      LYRRA_LOG_ERROR("%s", list.message);
      return false;
    }
  }
  for (const WordList& list : lists) {
    n::InsertListTexts(*params()->GetPath(list.path), list.set);
  }
  return true;
}

bool ResolveVariantsBasic::BeginsWithVowel(
    const std::string& pronunciation) const {
  const std::vector<std::string> phones = SplitString(pronunciation, ' ');
  if (phones.empty()) return false;
  std::string first = phones[0];
  const char last = first.back();
  // Only one trailing stress digit 0, 1 or 2 is dropped, so "a12" is looked up as "a1" and "o3" as
  // itself.
  if (last == '0' || last == '1' || last == '2') first.pop_back();
  return vowels_.count(first) != 0;
}

bool ResolveVariantsBasic::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  // The end of the utterance counts as a pause.
  bool next_is_pause = true;
  bool next_begins_with_vowel = false;
  // Walking from the tail means the previous word is not decided yet, so a pause before a word is
  // read from that word's name directly.
  for (LinguisticItem* word = output->utterance->word_stream()->tail();
       word != nullptr; word = word->prev()) {
    // A preset variant leaves next_is_pause and next_begins_with_vowel untouched, so the word
    // before it sees the facts of the word after it.
    if (n::HasFeature(*word, n::kVariant)) continue;
    std::string choice = "0";
    const std::string name = n::RequiredValueText(word->features(), n::kName);
    // At the start of the utterance prev() is null, which counts as no pause; only the end of the
    // utterance counts as one.
    const bool prev_is_pause =
        word->prev() != nullptr &&
        n::RequiredValueText(word->prev()->features(), n::kName) == n::kSilence;
    std::string pronunciation =
        lexicon() == nullptr ? "" : lexicon()->GetPronunciation(name, 0);
    // A word of an exception list meets the lists in this order; each keeps
    // the full form.
    const bool keeps_full =
        name == n::kSilence ||
        (reduce_except_next_vowel_.count(name) != 0 &&
         next_begins_with_vowel) ||
        (reduce_except_init_final_.count(name) != 0 &&
         (next_is_pause || prev_is_pause)) ||
        reduce_never_.count(name) != 0;
    if (!keeps_full && function_words_.count(name) != 0 &&
        lexicon() != nullptr && lexicon()->NumVariants(name) > 1) {
      // The reduced pronunciation replaces the full one, so the preceding word tests the form
      // actually chosen. With "the and cat", "and" takes "1" with "n d", which begins with no
      // vowel, so "the" reduces too.
      choice = "1";
      pronunciation = lexicon()->GetPronunciation(name, 1);
    }
    word->features().SetString(n::kVariant, choice);
    next_is_pause = name == n::kSilence;
    next_begins_with_vowel = BeginsWithVowel(pronunciation);
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveVariantsBasic);

}  // namespace lyrra
}  // namespace speech
