/*
 * Gives variant "0" to every word of the utterance that has no "variant" yet, walking from head to
 * tail and leaving preset variants as they are, so a second run changes nothing.
 */
#include "engine/text_normalizer/resolve_variants/resolve_variants_default.h"

#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_variants/word_features.h"

namespace speech {
namespace lyrra {

bool ResolveVariantsDefault::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  for (LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    if (!normalizer::HasFeature(*word, normalizer::kVariant)) {
      word->features().SetString(normalizer::kVariant, "0");
    }
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveVariantsDefault);

}  // namespace lyrra
}  // namespace speech
