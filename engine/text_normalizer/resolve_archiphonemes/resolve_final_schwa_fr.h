// ResolveFinalSchwaFr: settles the optional final schwa of French words.
//
// The lexicon writes such a schwa as the schwa, the archiphoneme symbol and
// the stress marker ("@*0" with phone_defs.archiphonemes schwa "@", symbol
// "*", stress "0"). Every word gets its pronunciation in "pron"; a final
// marked schwa of a word of several syllables drops, its syllable joining
// the one before, at the end, before "sil", before a word without "pron" or
// before a vowel-initial word; otherwise only the symbol goes. A second
// pass removes the first symbol left in each "pron".

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_FINAL_SCHWA_FR_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_FINAL_SCHWA_FR_H_

#include <set>
#include <string>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ResolveFinalSchwaFr : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // Reads phone_defs.archiphonemes symbol, schwa, vowels and stress; false,
  // logged, at the first one missing.
  bool Setup() override;
  // Always true.
  bool Process(SynthesisOutput* output) override;

 private:
  // Whether the next word lets the final schwa of the word before drop.
  bool SchwaDropsBefore(const LinguisticItem* next) const;
  // `pronunciation` with its final marked schwa settled.
  std::string Resolve(const std::string& pronunciation,
                      const LinguisticItem* next) const;

  std::string symbol_;
  std::string schwa_;
  std::set<std::string> vowels_;
  std::string stress_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_FINAL_SCHWA_FR_H_
