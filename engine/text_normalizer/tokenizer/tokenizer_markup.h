// TokenizerMarkup: the base of the markup tokenizers, which turn a
// first-generation markup Sentence into the token stream of a new
// utterance: a boundary token, the tokens of each Say, a boundary token.
//
//   TokenizerBrisk tokenizer;
//   tokenizer.Setup(params);
//   std::unique_ptr<LinguisticUtterance> utterance =
//       tokenizer.Tokenize(sentence);           // null when a Say fails
//   tokenizer.AddUserLexiconEntries(sentence, &output->user_lexicon);
//
// Setup selects the "text_norm.encoding" locale for the tokenizer only
// (the process locale never changes) and loads the phonotactics
// parameters, whose result it returns.

#ifndef ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_MARKUP_H_
#define ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_MARKUP_H_

#include <locale.h>

#include <memory>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/phonotactics/phonotactics.h"
#include "speech/lyrra/public/glossway_markup.pb.h"

namespace speech {
namespace lyrra {

class TokenizerMarkup {
 public:
  TokenizerMarkup();
  TokenizerMarkup(const TokenizerMarkup&) = delete;
  TokenizerMarkup& operator=(const TokenizerMarkup&) = delete;
  virtual ~TokenizerMarkup() = default;

  // Called once before tokenising; `params` may be null and must outlive
  // the tokenizer. False when the phonotactics parameters do not load.
  virtual bool Setup(const TreeMap* params);
  // Appends the tokens of one Say; false aborts the tokenisation.
  virtual bool TokenizeSay(LinguisticUtterance* utterance,
                           const markup::Say* say,
                           const markup::Style* style) = 0;
  // Appends a boundary token, before the first and after the last Say.
  virtual void AddPhraseBreak(LinguisticUtterance* utterance) = 0;

  // A new utterance of the sentence's tokens; null when a Say fails.
  std::unique_ptr<LinguisticUtterance> Tokenize(const markup::Sentence* sentence);
  // Adds or replaces the sentence's lexicon entries, the last of each word
  // ID winning, with one index build. Always true.
  bool AddUserLexiconEntries(const markup::Sentence* sentence,
                             CombinedLexicon* lexicon);

 protected:
  locale_t locale() const { return locale_; }

 private:
  Phonotactics phonotactics_;
  locale_t locale_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_MARKUP_H_
