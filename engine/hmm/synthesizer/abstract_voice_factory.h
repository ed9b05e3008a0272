// AbstractVoiceFactory: the voice variant a full HMM voice file holds.
//
// The file is positioned after its voice header line, at the opening tag
// of the voice; an optional COMPRESSION section right after it names the
// variant (none: flexible).

#ifndef ENGINE_HMM_SYNTHESIZER_ABSTRACT_VOICE_FACTORY_H_
#define ENGINE_HMM_SYNTHESIZER_ABSTRACT_VOICE_FACTORY_H_

#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"

namespace speech {
namespace lyrra {
namespace hmm {

class AbstractVoiceFactory {
 public:
  // A new, not yet loaded voice of the file's variant, with the file back
  // where the call found it; null after logging why. After a bad opening
  // tag the position is not restored. The voice shares `scale_postfilter`
  // (see SpecializedHmmVoice::scale_postfilter), which may be null.
  static std::unique_ptr<HmmVoice> CreateVoice(
      FileResource* file,
      std::shared_ptr<const PoleScalingPostfilter> scale_postfilter = nullptr);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_ABSTRACT_VOICE_FACTORY_H_
