// ResolveLiaisonsFr: settles French liaison consonants.
//
// The lexicon writes a possible liaison consonant as a word's last phone,
// directly followed by the archiphoneme symbol ("l e z*" with
// phone_defs.archiphonemes symbol "*" and liaisons { "z" ... }). Every word
// gets its pronunciation in "pron"; the liaison is made (only the symbol
// goes) before a word that is not "sil", not "proper", and whose "pron"
// begins with one of phone_defs.archiphonemes.vowels; otherwise the
// consonant, its symbol and the blank before them go.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_LIAISONS_FR_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_LIAISONS_FR_H_

#include <set>
#include <string>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ResolveLiaisonsFr : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // Reads phone_defs.archiphonemes symbol, liaisons and vowels; false,
  // logged, at the first one missing.
  bool Setup() override;
  // Always true.
  bool Process(SynthesisOutput* output) override;

 private:
  bool LiaisonBefore(const LinguisticItem* next) const;

  std::string symbol_;
  std::set<std::string> liaisons_;
  std::set<std::string> vowels_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_LIAISONS_FR_H_
