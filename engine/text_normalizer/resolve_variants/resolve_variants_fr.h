// ResolveVariantsFr: chooses among the two or three lexicon pronunciations
// of a French word by their variant IDs and by the next word: whether there
// is one, whether it is "sil", whether it is "proper", and whether its name
// begins with a lower-case consonant letter.
//
// Variant IDs of a combined lexicon lose their "<language>." prefix; a
// compressed lexicon's "0", "1", ... are used as they are. Words that have
// a "variant" keep it; the others get "0" or a variant ID.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_FR_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_FR_H_

#include <string>
#include <vector>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ResolveVariantsFr : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;
  // Always true. A word without "name", or a missing "language" where a
  // combined lexicon's IDs need it, ends the process.
  bool Process(SynthesisOutput* output) override;

 private:
  // The variant IDs of `name`, in ascending order, without the prefix.
  std::vector<std::string> VariantIds(const std::string& name) const;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_FR_H_
