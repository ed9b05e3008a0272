// ClassifyNAWBasic: the normaliser module that gives each "NAW" token a
// semiotic class by fixed rules:
//
//   "date"     two or three all-digit tokens joined by "/" fillers
//              (12/05, 12/05/2010); "semiotic_span" on the first token,
//              "semiotic_pos" 1, 2, 3 on each
//   "measure"  digits followed by a letter (1st, 3kg.)
//   "misc"     anything else, with "status" "say"
//
// Tokens that the markup classified ("semiotic_class" with "span") are
// left alone. Letters are told by the character-type locale of
// "text_norm.encoding".

#ifndef ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_BASIC_H_
#define ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_BASIC_H_

#include <locale.h>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ClassifyNAWBasic : public TextNormalizerModule {
 public:
  ClassifyNAWBasic(TreeMap* params, Lexicon* lexicon);

  // False, logged, at a markup-classified "NAW" token without "span"; the
  // tokens after it stay untreated.
  bool Process(SynthesisOutput* output) override;

 private:
  // Whether `text` starts with ASCII digits followed by a letter.
  bool DigitsThenLetters(const std::string& text) const;

  locale_t locale_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_BASIC_H_
