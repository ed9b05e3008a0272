// HmmSynthesisState: the per-utterance state of the full HMM synthesizer.
// Beside what CommonHmmSynthesisState holds (voice, parameter tree,
// control parameters, utterance, models) it owns the parameter-generator
// set that PDF-to-speech conversion fills and the vocoder data that turns
// its trajectories into samples.
//
//   HmmSynthesisState state(voice, params, &utterance);
//   if (!state.Init() || !state.control().Update(utterance)) ...
//   ... fill state.generator_set(), run state.vocoder_data() per frame ...

#ifndef ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIS_STATE_H_
#define ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIS_STATE_H_

#include <memory>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/common_hmm_synthesis_state.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer/vocoder_data.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

class HmmSynthesisState : public hmm::CommonHmmSynthesisState {
 public:
  // Borrows all three; they must outlive the state.
  HmmSynthesisState(const hmm::HmmVoice& voice, const TreeMap& params,
                    LinguisticUtterance* utterance);
  ~HmmSynthesisState() override;

  // The base's initialisation, then an empty generator set and the vocoder
  // data for the control parameters and the voice. False, logged, when
  // either step fails ("Core HMM state initialization failed!" for the
  // first); a state is initialised once.
  bool Init();

  // Null until Init.
  ParameterGeneratorSet* generator_set() const { return generator_set_.get(); }
  VocoderData* vocoder_data() { return &vocoder_data_; }

 private:
  std::unique_ptr<ParameterGeneratorSet> generator_set_;
  VocoderData vocoder_data_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIS_STATE_H_
