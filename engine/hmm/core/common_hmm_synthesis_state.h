// CommonHmmSynthesisState: the part of the per-utterance state that both
// HMM synthesizers share. It binds the voice, the synthesizer's parameter
// tree and the utterance, holds the control parameters and the utterance's
// per-segment models, and decides at Init which excitation the voice's data
// supports.
//
//   MyState state(voice, params, &utterance);   // derives from this class
//   if (!state.Init() || !state.control().Update(utterance)) ...

#ifndef ENGINE_HMM_CORE_COMMON_HMM_SYNTHESIS_STATE_H_
#define ENGINE_HMM_CORE_COMMON_HMM_SYNTHESIS_STATE_H_

#include <memory>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/synthesizer/synthesis_state.h"

namespace speech {
namespace lyrra {
namespace hmm {

class CommonHmmSynthesisState : public SynthesisState {
 public:
  // Borrows all three; they must outlive the state. Builds control() from
  // the voice and the parameter tree. Never fails.
  CommonHmmSynthesisState(const HmmVoice& voice, const TreeMap& params,
                          LinguisticUtterance* utterance);
  ~CommonHmmSynthesisState() override;

  // Creates the empty model list and sets the excitation flags from the
  // voice type and control().excitation_type. False, logged, when the voice
  // type has no known excitation or when an "ap_" excitation is asked of a
  // voice without mixed-excitation data.
  bool Init();

  const HmmVoice& voice() const { return *voice_; }
  const TreeMap& params() const { return *params_; }
  SynthesisControlParams& control() { return control_; }
  const SynthesisControlParams& control() const { return control_; }
  LinguisticUtterance* utterance() const { return utterance_; }
  // Null until Init.
  ModelList* models() const { return models_.get(); }
  // Pitch values go to the output unchanged rather than as sample_rate / v.
  bool pitch_direct() const { return pitch_direct_; }
  // The voice carries mixed-excitation data (excitation_voice() 0 or 1).
  bool use_mixed_excitation() const { return use_mixed_excitation_; }
  // The ExcitationType the voice's data supports: kInvalidExcitation until
  // Init, then kApServer, kApEmbedded or kPulses.
  int excitation_voice() const { return excitation_voice_; }
  bool voice_type_8() const { return voice_type_8_; }

 private:
  const HmmVoice* voice_;
  const TreeMap* params_;
  SynthesisControlParams control_;
  LinguisticUtterance* utterance_;
  std::unique_ptr<ModelList> models_;
  bool pitch_direct_ = false;
  bool use_mixed_excitation_ = false;
  int excitation_voice_ = kInvalidExcitation;
  bool voice_type_8_ = false;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_COMMON_HMM_SYNTHESIS_STATE_H_
