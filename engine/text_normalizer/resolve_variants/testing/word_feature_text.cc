/*
 * Walks the utterance's word stream from head to tail and joins each word's string feature `name`
 * in stream order, so a test can check a whole resolver output against one expected line.
 */
#include "engine/text_normalizer/resolve_variants/testing/word_feature_text.h"

#include <string>

namespace speech {
namespace lyrra {

std::string WordFeatureText(const SynthesisOutput& output,
                            const std::string& name,
                            const std::string& separator) {
  std::string text;
  for (const LinguisticItem* word = output.utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    const auto& features = word->features().features();
    const auto it = features.find(name);
    if (!text.empty()) text += separator;
    // A word without the feature still adds a "-" entry, so positions line up: three words where
    // only the second has the value x give "- x -" with separator " ".
    text += it == features.end() ? "-" : it->second->GetString();
  }
  return text;
}

}  // namespace lyrra
}  // namespace speech
