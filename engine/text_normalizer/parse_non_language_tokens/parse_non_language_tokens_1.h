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
// Tokens with "no_tokens" true are passed over.

#ifndef ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_
#define ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ParseNonLanguageTokens1 : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // True.
  bool Process(SynthesisOutput* output) override;

  // The steps on the walk's current token; ParseDate moves it onto the
  // last token the date takes in.
  void ParseNumberFromName(LinguisticItem** token) const;
  void ParseNumberAsZero(LinguisticItem** token) const;
  void ParseTime(LinguisticItem** token) const;
  void ParseMeasure(LinguisticItem** token) const;
  void ParseDate(LinguisticItem** token) const;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_
