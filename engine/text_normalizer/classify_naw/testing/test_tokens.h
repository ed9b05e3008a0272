// Token streams for tests of the normaliser's token modules, made with the
// utterance test helper:
//
//   std::unique_ptr<SynthesisOutput> output = MakeTokenOutput(
//       {"name \"12\" ; trailing_filler \"/\" ;", "name \"05\" ;"});
//   module.Process(output.get());
//   EXPECT_THAT(TokenFeatureTexts(*output, {"name"}), ElementsAre(...));

#ifndef ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_TESTING_TEST_TOKENS_H_
#define ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_TESTING_TEST_TOKENS_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/synthesizer/synthesis_output.h"

namespace speech {
namespace lyrra {

// An output whose utterance has one token per definition, each made with
// the features of its configuration text; null when one does not parse.
std::unique_ptr<SynthesisOutput> MakeTokenOutput(
    const std::vector<std::string>& definitions);

// Each token's features as sorted configuration text, without `hidden`.
std::vector<std::string> TokenFeatureTexts(
    const SynthesisOutput& output, const std::vector<std::string>& hidden);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_TESTING_TEST_TOKENS_H_
