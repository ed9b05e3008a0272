/*
 * Creates the HMM synthesis state for one utterance and runs its two setup steps in order: Init
 * first, then the control parameter update and check against the utterance. A failure in either
 * step logs and yields null, and the partly set up state is destroyed with it.
 */
#include "engine/hmm/synthesizer/create_synthesis_state.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

std::unique_ptr<HmmSynthesisState> CreateSynthesisState(
    const hmm::HmmVoice& voice, const TreeMap& params,
    LinguisticUtterance* utterance) {
  std::unique_ptr<HmmSynthesisState> state(
      new HmmSynthesisState(voice, params, utterance));
  if (!state->Init()) {
    LYRRA_LOG_ERROR("Failed to initialize synthesis state");
    return nullptr;
  }
  if (!state->control().Update(*utterance)) {
    LYRRA_LOG_ERROR("Failed to update and check synthesis parameters");
    return nullptr;
  }
  return state;
}

}  // namespace lyrra
}  // namespace speech
