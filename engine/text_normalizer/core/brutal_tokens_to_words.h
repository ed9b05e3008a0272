// BrutalTokensToWords: the normaliser module that makes one word per named
// token, framed by "sil" words, with no classification or lookup. The
// first and last tokens (the tokenizer's boundaries) never become words;
// a "sil" word is added at an end only when the first or last real token
// is not "sil" already. Words have "name" and "spelling" and no parent.

#ifndef ENGINE_TEXT_NORMALIZER_CORE_BRUTAL_TOKENS_TO_WORDS_H_
#define ENGINE_TEXT_NORMALIZER_CORE_BRUTAL_TOKENS_TO_WORDS_H_

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class BrutalTokensToWords : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;
  // False for a stream of fewer than two tokens (no boundaries).
  bool Process(SynthesisOutput* output) override;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CORE_BRUTAL_TOKENS_TO_WORDS_H_
