// embedded::SpecializedHmmVoice: an HMM voice of the synthesis method
// "embedded_hmm", in one of the four storage variants of
// hmm_voice_traits.h. The file format, loading, saving and comparison are
// those of the "hmm" voice it derives from; this voice speaks in buffers
// only and cannot be converted from another voice.

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_

#include <cstdint>
#include <memory>

#include "engine/hmm/synthesizer/abstract_voice_factory.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {

template <typename Traits>
class SpecializedHmmVoice : public hmm::SpecializedHmmVoice<Traits> {
 public:
  // Refused: "Only buffered synthesis is supported in this mode".
  bool Synthesize(TreeMap* params, const SpeakerTransformsProto* transforms,
                  SynthesisOutput* output) override;
  // The utterance's state, ready for its buffers (HmmSynthesizerImp);
  // null, logged.
  std::unique_ptr<SynthesisState> InitializeSynthesis(
      TreeMap* params, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance) override;
  // The next samples of `state`, an EmbeddedHmmSynthesisState
  // (EmbeddedHmmSynthesisState::SynthesizeNextBuffer).
  int SynthesizeNextBuffer(SynthesisOutput* output, int16_t* buffer,
                           int capacity, SynthesisState* state) override;
  // False at once, nothing logged: embedded voices are loaded only.
  bool ConvertFrom(const HmmVoice& other) override;
};

using StandardHmmVoice = SpecializedHmmVoice<StandardHmmVoiceTraits>;
using Quantized16HmmVoice =
    SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;
using Quantized8HmmVoice =
    SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
using BinaryHmmVoice = SpecializedHmmVoice<BinaryHmmVoiceTraits>;

// Makes the variant a voice file names.
using EmbeddedVoiceFactory = AbstractVoiceFactory<SpecializedHmmVoice>;

extern template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
extern template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
