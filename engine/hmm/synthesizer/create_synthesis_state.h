// The step that opens the synthesis of one utterance with the full HMM
// synthesizer, on both the whole-utterance and the buffered road.

#ifndef ENGINE_HMM_SYNTHESIZER_CREATE_SYNTHESIS_STATE_H_
#define ENGINE_HMM_SYNTHESIZER_CREATE_SYNTHESIS_STATE_H_

#include <memory>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer/hmm_synthesis_state.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

// A new state for `utterance`, initialised, with its control parameters
// updated from the utterance and checked; null, logged, when either step
// fails. The three arguments must outlive the state.
std::unique_ptr<HmmSynthesisState> CreateSynthesisState(
    const hmm::HmmVoice& voice, const TreeMap& params,
    LinguisticUtterance* utterance);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_CREATE_SYNTHESIS_STATE_H_
