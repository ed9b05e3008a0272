// ResolveVariantsBasic: chooses between the full (variant "0") and the
// reduced (variant "1") form of function words.
//
// A function word with at least two pronunciations takes "1" unless an
// exception list keeps it full: "text_norm.variants.reduce_except_next_vowel"
// when the next word's chosen pronunciation begins with a vowel,
// ".reduce_except_init_final" next to a "sil" word or at the end of the
// utterance, ".reduce_never" always. Function words are "word_type.function";
// vowels are "phone_defs.vowel". Every other word without a "variant" gets
// "0"; words that have one keep it.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_BASIC_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_BASIC_H_

#include <set>
#include <string>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ResolveVariantsBasic : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // Reads the vowels and the four word lists; false, logged, when one is
  // missing. A missing "phone_defs" ends the process.
  bool Setup() override;
  // Always true.
  bool Process(SynthesisOutput* output) override;

  // Whether the first phone of `pronunciation`, without one trailing stress
  // digit 0, 1 or 2, is a vowel.
  bool BeginsWithVowel(const std::string& pronunciation) const;

 private:
  std::set<std::string> vowels_;
  std::set<std::string> reduce_except_init_final_;
  std::set<std::string> reduce_except_next_vowel_;
  std::set<std::string> reduce_never_;
  std::set<std::string> function_words_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_BASIC_H_
