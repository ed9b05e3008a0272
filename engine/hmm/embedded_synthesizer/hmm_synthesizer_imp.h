// The set-up of one utterance of an embedded voice, one class per storage
// variant: the synthesis state, the models from the voice's trees with the
// speaker transform, the voice modification's durations, the segments'
// times and the streaming parameter generation. The state's buffer calls
// then vocode it.

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_

#include <memory>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {

template <typename Traits>
class HmmSynthesizerImp {
 public:
  using Voice = hmm::SpecializedHmmVoice<Traits>;

  // A state ready for its first buffer, or null after the failing step's
  // error ("Failed to setup models" for the state, the parameters and the
  // models; "Failed to initialize parameter generator" for the streams).
  // `transforms` may be null; the utterance must outlive the state.
  static std::unique_ptr<EmbeddedHmmSynthesisState> InitializeSynthesis(
      const Voice& voice, const TreeMap& options,
      const SpeakerTransformsProto* transforms, LinguisticUtterance* utterance);

  // The utterance's models from the voice's trees (copy mode 0), the
  // excitation PDFs with `use_mixed_excitation`; may set params'
  // dur_factor. False after the failing step's error.
  static bool SetupModels(const Voice& voice, SynthesisControlParams* params,
                          const LinguisticUtterance& utterance,
                          ModelList* models,
                          const SpeakerTransformsProto* transforms,
                          bool use_mixed_excitation);
};

extern template class HmmSynthesizerImp<StandardHmmVoiceTraits>;
extern template class HmmSynthesizerImp<QuantizedHmmVoiceTraits<uint16_t>>;
extern template class HmmSynthesizerImp<QuantizedHmmVoiceTraits<uint8_t>>;
extern template class HmmSynthesizerImp<BinaryHmmVoiceTraits>;

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_
