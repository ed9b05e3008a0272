// HmmSynthesizer: the synthesis method "hmm", full HMM parametric
// synthesis. Synthesis is SynthesizerCommon's; this class checks at load
// what its voice reads per utterance, reads the scale file, and makes the
// voice through AbstractVoiceFactory.
//
// The registration of "hmm" lies in hmm_synthesizer.cc; the library's
// link options keep it in every program that links the library.

#ifndef ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_
#define ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_

#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"
#include "engine/hmm/synthesizer_common/synthesizer_common.h"
#include "engine/synthesizer/synthesizer.h"

namespace speech {
namespace lyrra {

class HmmSynthesizer : public hmm::SynthesizerCommon {
 public:
  HmmSynthesizer() = default;
  explicit HmmSynthesizer(TreeMap* params) : SynthesizerCommon(params) {}

  // What the voice reads from the params on every utterance, checked once:
  // the label parameters (HmmLabelGenerator::CheckParams), and the scale
  // file "param_scale_factors_file" names, read among the project's data
  // files through `data_factory` (or `param_factory` when not
  // `use_data_factory`). False after one logged error.
  bool LoadSpecializedData(ProjectFile* project,
                           FileResourceFactoryBase* param_factory,
                           FileResourceFactoryBase* data_factory,
                           bool use_data_factory,
                           SynthesizerResources* resources) override;

  // AbstractVoiceFactory::CreateVoice of the file, with the scale file's
  // coefficients when LoadSpecializedData read some.
  std::unique_ptr<hmm::HmmVoice> CreateVoice(FileResource* voice_file) override;

 private:
  std::shared_ptr<const PoleScalingPostfilter> scale_postfilter_;
};

// The creator registered under "hmm".
Synthesizer* CreateHmmSynthesizer();

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_
