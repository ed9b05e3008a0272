#include "engine/hmm/synthesizer/hmm_synthesis_state.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

HmmSynthesisState::HmmSynthesisState(const hmm::HmmVoice& voice,
                                     const TreeMap& params,
                                     LinguisticUtterance* utterance)
    : CommonHmmSynthesisState(voice, params, utterance) {}

HmmSynthesisState::~HmmSynthesisState() = default;

bool HmmSynthesisState::Init() {
  if (!CommonHmmSynthesisState::Init()) {
    LYRRA_LOG_ERROR("Core HMM state initialization failed!");
    return false;
  }
  generator_set_ = std::make_unique<ParameterGeneratorSet>();
  // A state whose vocoder could not be set up cannot synthesise.
  return vocoder_data_.Initialize(control(), voice());
}

}  // namespace lyrra
}  // namespace speech
