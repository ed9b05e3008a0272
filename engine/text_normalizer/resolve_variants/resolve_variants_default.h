// ResolveVariantsDefault: gives every word without a "variant" the
// variant "0"; words that have one keep it.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_DEFAULT_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_DEFAULT_H_

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ResolveVariantsDefault : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;
  // Always true.
  bool Process(SynthesisOutput* output) override;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_DEFAULT_H_
