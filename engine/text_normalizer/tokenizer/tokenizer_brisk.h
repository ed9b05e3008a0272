// TokenizerBrisk: the normaliser's markup tokenizer.
//
// Each Say becomes tokens by the first content it holds: "text" through
// TokenizerBasic (or, with "text_norm.brutal_tokenize", split at blanks and
// tabs), "words" (one token per word ID, each with the "span" of the
// Say), "wordsequence", "pause" (a "sil" token), or one semiotic token
// (semiotic_markup.h). The Say's "voicemod" then goes onto its tokens
// (voice_mod_markup.h) and its "alternative" onto its first token.
//
// The sentence's style is copied into the utterance's "style" map while a
// text Say is tokenised.

#ifndef ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BRISK_H_
#define ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BRISK_H_

#include "engine/text_normalizer/tokenizer/tokenizer_basic.h"
#include "engine/text_normalizer/tokenizer/tokenizer_markup.h"

namespace speech {
namespace lyrra {

class TokenizerBrisk : public TokenizerMarkup {
 public:
  TokenizerBrisk() = default;

  // The base's set-up (its result is not used), the basic tokenizer's and
  // "text_norm.brutal_tokenize". True.
  bool Setup(const TreeMap* params) override;
  // False only for a Say without any content this tokenizer knows, or with
  // a decimal or percent number beyond the signed 64-bit range.
  bool TokenizeSay(LinguisticUtterance* utterance, const markup::Say* say,
                   const markup::Style* style) override;
  // A token with "phrase_break" true, "type" "PUNCT" and an empty "name";
  // the next pitch contour is numbered 0 again.
  void AddPhraseBreak(LinguisticUtterance* utterance) override;

  // Stores each value of the sentence's "params" message in `features`;
  // false, after "Error creating Value.", at the first value of no kind.
  static bool AddUserParams(const markup::Sentence& sentence,
                            TreeMap* features);

 private:
  TokenizerBasic basic_;
  bool brutal_tokenize_ = false;
  // The span maps of the utterance being tokenised ("span_0", ...).
  int spans_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_BRISK_H_
