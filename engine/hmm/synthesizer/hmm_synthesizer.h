// HmmSynthesizer: the synthesis method "hmm", full HMM parametric
// synthesis. Everything but the choice of voice object is
// SynthesizerCommon's; the voice comes from AbstractVoiceFactory.
//
// The registration of "hmm" lies in hmm_synthesizer.cc; the library's
// link options keep it in every program that links the library.

#ifndef ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_
#define ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_

#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer_common/synthesizer_common.h"
#include "engine/synthesizer/synthesizer.h"

namespace speech {
namespace lyrra {

class HmmSynthesizer : public hmm::SynthesizerCommon {
 public:
  HmmSynthesizer() = default;
  explicit HmmSynthesizer(TreeMap* params) : SynthesizerCommon(params) {}

  // AbstractVoiceFactory::CreateVoice of the file.
  std::unique_ptr<hmm::HmmVoice> CreateVoice(FileResource* voice_file) override;
};

// The creator registered under "hmm".
Synthesizer* CreateHmmSynthesizer();

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_
