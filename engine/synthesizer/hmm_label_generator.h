// The full-context HMM label generation the front end runs for the HMM
// based methods (see Synthesizer::BuildUtterance). The label subsystem
// installs its generator at static initialisation:
//
//   static bool installed = (SetHmmLabelGenerator(GenerateLabels), true);

#ifndef ENGINE_SYNTHESIZER_HMM_LABEL_GENERATOR_H_
#define ENGINE_SYNTHESIZER_HMM_LABEL_GENERATOR_H_

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

// Writes the label of every specification item; false, logged, when a
// label cannot be built.
typedef bool (*HmmLabelGenerator)(const TreeMap& params,
                                  LinguisticUtterance* utterance);

// Installs `generator` (null removes it).
void SetHmmLabelGenerator(HmmLabelGenerator generator);

// Runs the installed generator; false, with an error, when none is.
bool GenerateHmmLabels(const TreeMap& params, LinguisticUtterance* utterance);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_HMM_LABEL_GENERATOR_H_
