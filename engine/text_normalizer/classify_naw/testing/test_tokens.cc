/*
 * Builds token streams for tests from configuration text and reads them back as text.
 * MakeTokenOutput has the utterance test helper make one token per definition from a text of
 * placeholder words, then parses each definition onto its token. TokenFeatureTexts prints each
 * token's features from a copy, so removing the hidden features leaves the output unchanged.
 */
#include "engine/text_normalizer/classify_naw/testing/test_tokens.h"

#include "engine/ling_arch/testing/test_utterance.h"

namespace speech {
namespace lyrra {

std::unique_ptr<SynthesisOutput> MakeTokenOutput(
    const std::vector<std::string>& definitions) {
  std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
  std::string text;
  for (size_t i = 0; i < definitions.size(); ++i) {
    // Three definitions give the text "t0 t1 t2"; its words only set the number of tokens.
    text += (i == 0 ? "t" : " t") + std::to_string(i);
  }
  output->utterance = text.empty() ? std::unique_ptr<LinguisticUtterance>(
                                         new LinguisticUtterance)
                                   : MakeTestUtterance(text, false);
  if (output->utterance == nullptr) return nullptr;
  LinguisticItem* token = output->utterance->token_stream()->head();
  for (const std::string& definition : definitions) {
    if (!TreeMap::ParseDefinition(definition, &token->features(), nullptr)) {
      return nullptr;
    }
    token = token->next();
  }
  return output;
}

std::vector<std::string> TokenFeatureTexts(
    const SynthesisOutput& output, const std::vector<std::string>& hidden) {
  std::vector<std::string> texts;
  for (const LinguisticItem* token = output.utterance->token_stream()->head();
       token != nullptr; token = token->next()) {
    TreeMap copy;
    copy.CopyFrom(token->features());
    for (const std::string& name : hidden) {
      const auto it = copy.features().find(name);
      if (it == copy.features().end()) continue;
      // The removed value is deleted before its entry is erased, because the copy's map holds it
      // by pointer.
      delete it->second;
      copy.features().erase(it);
    }
    texts.push_back(copy.ToString());
  }
  return texts;
}

}  // namespace lyrra
}  // namespace speech
