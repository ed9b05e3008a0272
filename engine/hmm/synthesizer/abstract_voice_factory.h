// AbstractVoiceFactory: the voice variant an HMM voice file holds, made as
// an instance of a voice class template over the four storage traits of
// hmm_voice_traits.h (SpecializedHmmVoice for "hmm",
// embedded::SpecializedHmmVoice for "embedded_hmm").
//
// The file is positioned after its voice header line, at the opening tag
// of the voice; an optional COMPRESSION section right after it names the
// variant (none: flexible).

#ifndef ENGINE_HMM_SYNTHESIZER_ABSTRACT_VOICE_FACTORY_H_
#define ENGINE_HMM_SYNTHESIZER_ABSTRACT_VOICE_FACTORY_H_

#include <memory>
#include <utility>

#include "engine/common/core/file_resource.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer/hmm_voice_traits.h"
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"

namespace speech {
namespace lyrra {
namespace hmm {

// The compression type of the file, with the file back where the call
// found it; -1 after logging why the file is refused. After a bad opening
// tag the position is not restored.
int ReadVoiceCompressionType(FileResource* file);

// Voice<Traits> derives from SpecializedHmmVoice<Traits>.
template <template <typename> class Voice>
class AbstractVoiceFactory {
 public:
  // A new, not yet loaded voice of the file's variant, with the file back
  // where the call found it; null after logging why. The voice shares
  // `scale_postfilter` (see SpecializedHmmVoice::scale_postfilter), which
  // may be null.
  static std::unique_ptr<HmmVoice> CreateVoice(
      FileResource* file,
      std::shared_ptr<const PoleScalingPostfilter> scale_postfilter =
          nullptr) {
    switch (ReadVoiceCompressionType(file)) {
      case -1:
        return nullptr;
      case k16BitCompression:
        return New<QuantizedHmmVoiceTraits<uint16_t>>(
            std::move(scale_postfilter));
      case k8BitCompression:
        return New<QuantizedHmmVoiceTraits<uint8_t>>(
            std::move(scale_postfilter));
      case kLosslessBinary:
        return New<BinaryHmmVoiceTraits>(std::move(scale_postfilter));
      default:
        return New<StandardHmmVoiceTraits>(std::move(scale_postfilter));
    }
  }

 private:
  template <typename Traits>
  static std::unique_ptr<HmmVoice> New(
      std::shared_ptr<const PoleScalingPostfilter> scale_postfilter) {
    auto voice = std::make_unique<Voice<Traits>>();
    voice->set_scale_postfilter(std::move(scale_postfilter));
    return voice;
  }
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_ABSTRACT_VOICE_FACTORY_H_
