// ParseNonLanguageTokens1: the normaliser module that fills "parse" of
// classified "NAW" tokens by fixed rules chosen by "semiotic_class":
//
//   cardinal, ordinal, percentage   "number": the number "name" starts with
//   currency, fraction, telephone   "number" 0
//   time                            "hours" and "minutes" around the ':'
//   measure                         "number" from the leading digits, the
//                                   rest lower-cased as "measure"
//   date                            "day" and "year" from the next one and
//                                   two tokens ("span"), "month" -1
//   misc                            nothing
//
// A parsed token gets "status" "read", the tokens a date takes in "skip".
// Tokens with "no_tokens" true are passed over. A token that lacks a
// feature the module reads fails the request rather than the process.

#ifndef ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_
#define ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ParseNonLanguageTokens1 : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // False, logged, at the first token that lacks a feature it must read
  // ("type"; on a parsed token "semiotic_class"; "name" where a step reads
  // it; "span" on a date's first token). The tokens before it stay parsed.
  bool Process(SynthesisOutput* output) override;

  // The steps on the walk's current token `*token`, whose index in the
  // stream is `*position`; ParseDate moves both onto the last token the
  // date takes in. False, logged, when a token lacks a feature it reads.
  bool ParseNumberFromName(LinguisticItem** token, int* position) const;
  bool ParseNumberAsZero(LinguisticItem** token, int* position) const;
  bool ParseTime(LinguisticItem** token, int* position) const;
  bool ParseMeasure(LinguisticItem** token, int* position) const;
  bool ParseDate(LinguisticItem** token, int* position) const;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_
