// ClassifyTokensBasic: the normaliser module that gives every token its
// class in "type":
//
//   "WORD"   the markup gave a word ID (its "span" tokens all get it), or
//            exactly one lexicon word ID spells the lower-cased token with
//            a pronunciation in "language" ("wordid" is set)
//   "HOM"    two or more such word IDs ("homographs", "spelling")
//   "EXL"    none, and the legal-word pattern matches ("spelling")
//   "NAW"    none, and no match
//   "PUNCT"  a phrase break
//
// The request's lexicon is asked first; the voice's only when the
// request's has no such word ID for the spelling. Tokens typed "PUNCT" or
// "NAW" by the tokenizer keep their type.
//
// Keys: "language" (required), "text_norm.class_tokens.legal_word"
// (default "[A-Za-z']+").

#ifndef ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TOKENS_BASIC_H_
#define ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TOKENS_BASIC_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/regexp.h"
#include "engine/common/core/utf8_case_converter.h"
#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ClassifyTokensBasic : public TextNormalizerModule {
 public:
  ClassifyTokensBasic(TreeMap* params, Lexicon* lexicon);

  // Compiles the legal-word pattern; false, logged, when it does not.
  bool Setup() override;
  // Classifies every token. True.
  bool Process(SynthesisOutput* output) override;

 private:
  // The word IDs of `spelling` in `lexicon` with a pronunciation in the
  // language, in the lexicon's order.
  std::vector<std::string> WordIds(const Lexicon& lexicon,
                                   const std::string& spelling) const;
  void ClassifyByLexicon(const SynthesisOutput& output,
                         LinguisticItem* token) const;

  std::string language_;
  Utf8CaseConverter case_converter_;
  Regexp legal_word_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TOKENS_BASIC_H_
