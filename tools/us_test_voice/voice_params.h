// The test voice's parameter file (configuration-tree text): its phone
// classes and feature vocabularies over sil a i u s p t m l, the
// specification of the diphones' 21 target features and their joint
// phone positions, the unit type, the phoneme fallback map and the target
// and join cost weights.

#ifndef TOOLS_US_TEST_VOICE_VOICE_PARAMS_H_
#define TOOLS_US_TEST_VOICE_VOICE_PARAMS_H_

#include <string>
#include <vector>

namespace speech {
namespace lyrra {
namespace us_test_voice {

constexpr char kVoiceParamsFileName[] = "voice_params.txt";

// The fourteen target features priced by a value-cost table, and the
// feature vocabulary ("features" key) that codes each.
struct ValueCostFeature {
  const char* path;
  const char* vocabulary;
};
const std::vector<ValueCostFeature>& ValueCostFeatures();

std::string VoiceParamsText();

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_VOICE_PARAMS_H_
