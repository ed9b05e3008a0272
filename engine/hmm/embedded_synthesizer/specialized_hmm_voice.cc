/*
 * Gives the embedded voice variants their synthesis entry points. One-shot synthesis and
 * conversion are refused. InitializeSynthesis hands the set-up to HmmSynthesizerImp and marks the
 * returned state running, and each buffer is then drawn from that state. The four storage variants
 * are instantiated here to match the header's extern declarations.
 */
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {

template <typename Traits>
bool SpecializedHmmVoice<Traits>::Synthesize(TreeMap*,
                                             const SpeakerTransformsProto*,
                                             SynthesisOutput*) {
  LYRRA_LOG_ERROR("Only buffered synthesis is supported in this mode");
  return false;
}

template <typename Traits>
std::unique_ptr<SynthesisState>
SpecializedHmmVoice<Traits>::InitializeSynthesis(
    TreeMap* params, const SpeakerTransformsProto* transforms,
    LinguisticUtterance* utterance) {
  std::unique_ptr<EmbeddedHmmSynthesisState> state =
      HmmSynthesizerImp<Traits>::InitializeSynthesis(*this, *params,
                                                     transforms, utterance);
  // A failed set-up is returned as null unchanged; only a real state is marked running.
  if (state != nullptr) state->set_status(SynthesisState::kRunning);
  return state;
}

template <typename Traits>
int SpecializedHmmVoice<Traits>::SynthesizeNextBuffer(SynthesisOutput*,
                                                      int16_t* buffer,
                                                      int capacity,
                                                      SynthesisState* state) {
  // The cast assumes `state` came from this voice's InitializeSynthesis.
  return static_cast<EmbeddedHmmSynthesisState*>(state)->SynthesizeNextBuffer(
      buffer, capacity);
}

template <typename Traits>
bool SpecializedHmmVoice<Traits>::ConvertFrom(const HmmVoice&) {
  return false;
}

template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
