// Reading the words of a resolver's output back as one line of text.
//
//   EXPECT_EQ(WordFeatureText(output, "variant", " "), "0 liased.0 -");

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_TESTING_WORD_FEATURE_TEXT_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_TESTING_WORD_FEATURE_TEXT_H_

#include <string>

#include "engine/synthesizer/synthesis_output.h"

namespace speech {
namespace lyrra {

// The string feature `name` of every word of the output's utterance, "-"
// for a word without it, joined by `separator`.
std::string WordFeatureText(const SynthesisOutput& output,
                            const std::string& name,
                            const std::string& separator);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_TESTING_WORD_FEATURE_TEXT_H_
