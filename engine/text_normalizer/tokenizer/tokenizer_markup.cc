/*
 * Holds the tokenizer's locale and phonotactics and drives tokenisation: Tokenize puts the
 * subclass's tokens for each Say between two boundary tokens, and AddUserLexiconEntries passes the
 * sentence's entries to the lexicon in one call.
 */
#include "engine/text_normalizer/tokenizer/tokenizer_markup.h"

#include "engine/text_normalizer/tokenizer/ctype_locale.h"

namespace speech {
namespace lyrra {

TokenizerMarkup::TokenizerMarkup() : locale_(CtypeLocale::ForName("")) {}

bool TokenizerMarkup::Setup(const TreeMap* params) {
  // The locale is replaced even when params is null; only the phonotactics load needs params.
  locale_ = CtypeLocale::ForParams(params);
  return params != nullptr && phonotactics_.Load(params);
}

std::unique_ptr<LinguisticUtterance> TokenizerMarkup::Tokenize(
    const markup::Sentence* sentence) {
  std::unique_ptr<LinguisticUtterance> utterance(new LinguisticUtterance);
  AddPhraseBreak(utterance.get());
  for (const markup::Say& say : sentence->say()) {
    // Every Say gets the sentence's single style, and a failure frees the partial utterance.
    if (!TokenizeSay(utterance.get(), &say, &sentence->style())) {
      return nullptr;
    }
  }
  AddPhraseBreak(utterance.get());
  return utterance;
}

bool TokenizerMarkup::AddUserLexiconEntries(const markup::Sentence* sentence,
                                            CombinedLexicon* lexicon) {
  lexicon->AddOrReplaceEntries(sentence->entry());
  return true;
}

}  // namespace lyrra
}  // namespace speech
