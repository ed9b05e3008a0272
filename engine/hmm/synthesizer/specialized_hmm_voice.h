// SpecializedHmmVoice: a full HMM voice in one of the four storage
// variants of hmm_voice_traits.h: the base of HmmVoice plus the variant's
// decision-tree registry and PDF pool set.
//
// A voice is made by the factory (abstract_voice_factory.h) and loaded
// once, or made empty and filled once by ConvertFrom from a loaded
// flexible voice, which it then shares data with and must not outlive.
// Afterwards it is only read. Loaded from a memory resource, the trees and
// compressed pools point into the resource's bytes, which must outlive the
// voice.
//
// Load refuses a voice whose look-ups could leave their tables: trees
// naming a PDF a state's pool lacks, a stream without delta windows, or a
// GV model whose dimension is not the stream's static dimension. Synthesis
// then needs no checks of its own.

#ifndef ENGINE_HMM_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
#define ENGINE_HMM_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/project_file.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer/abstract_voice_factory.h"
#include "engine/hmm/synthesizer/hmm_voice_traits.h"
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"

namespace speech {
namespace lyrra {
namespace hmm {

template <typename Traits>
class SpecializedHmmVoice : public HmmVoice {
 public:
  using TreeRegistry = typename Traits::TreeRegistry;
  using Pools = typename Traits::Pools;

  // Empty trees and pools; the compression type is the variant's.
  SpecializedHmmVoice();
  // The pools go first, then the trees.
  ~SpecializedHmmVoice() override;

  // Reads the voice from its opening tag line; `project` is not used.
  // False after logging the first problem; the voice is then to be
  // discarded.
  bool Load(FileResource* resource, ProjectFile* project) override;
  // The whole file, header line included.
  bool Save(FileResource* resource) const override;
  // Whole-utterance and buffered synthesis (hmm_synthesizer_imp.h).
  bool Synthesize(TreeMap* params, const SpeakerTransformsProto* transforms,
                  SynthesisOutput* output) override;
  std::unique_ptr<SynthesisState> InitializeSynthesis(
      TreeMap* params, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance) override;
  int SynthesizeNextBuffer(SynthesisOutput* output, int16_t* buffer,
                           int capacity, SynthesisState* state) override;
  // Makes this new voice the variant's form of a loaded flexible voice.
  // Fails for the flexible variant itself, whose trees cannot be built
  // from another registry.
  bool ConvertFrom(const HmmVoice& other) override;
  // The base fields, then the pools within `tolerance`; the trees are not
  // compared.
  bool Compare(const HmmVoice& other, float tolerance) const override;
  // The cepstral dimension less one; -1 before a load.
  int GetSpectralOrder() const override;

  const TreeRegistry& trees() const { return *trees_; }
  const Pools& pools() const { return *pools_; }

  // The coefficients of the scale file that the synthesis option
  // "param_scale_factors_file" names, read once when the voice loads and
  // shared with the synthesizer that read them; null without one.
  const PoleScalingPostfilter* scale_postfilter() const {
    return scale_postfilter_.get();
  }
  void set_scale_postfilter(
      std::shared_ptr<const PoleScalingPostfilter> postfilter) {
    scale_postfilter_ = std::move(postfilter);
  }

 private:
  // The range checks of the DSP values, then the checks named above.
  bool CheckLoaded() const;

  std::unique_ptr<TreeRegistry> trees_;
  std::unique_ptr<Pools> pools_;
  std::shared_ptr<const PoleScalingPostfilter> scale_postfilter_;
};

using StandardHmmVoice = SpecializedHmmVoice<StandardHmmVoiceTraits>;
using Quantized16HmmVoice =
    SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;
using Quantized8HmmVoice = SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
using BinaryHmmVoice = SpecializedHmmVoice<BinaryHmmVoiceTraits>;

// Makes the variant a voice file names.
using HmmVoiceFactory = AbstractVoiceFactory<SpecializedHmmVoice>;

extern template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
extern template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
