// HmmVoiceModification: the request's voice-modification markup applied to
// an utterance an HMM synthesizer speaks. Tokens may carry a feature set
// "voicemod" with a duration factor "dur" and an F0 factor "f0"; the first
// stretches the durations of the models of the token's specifications, the
// second scales the F0 (adds its logarithm to the log-F0) of their voiced
// frames.
//
//   HmmVoiceModification modification(&utterance, &state.control(),
//                                     state.models());
//   if (modification.Setup() && modification.ModifyDurations()) ...
//   ... later modification.ModifyF0Stream(voicing, &lf0_workspace);

#ifndef ENGINE_HMM_VOICE_MODIFICATION_HMM_VOICE_MODIFICATION_H_
#define ENGINE_HMM_VOICE_MODIFICATION_HMM_VOICE_MODIFICATION_H_

#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace hmm {

class HmmVoiceModification {
 public:
  // Factors are clamped to this range.
  static constexpr float kMinFactor = 0.1f;
  static constexpr float kMaxFactor = 10.0f;
  // Modified log-F0 values are clamped to about 50 Hz to 400 Hz.
  static constexpr float kMinLogF0 = 3.91202f;
  static constexpr float kMaxLogF0 = 5.99146f;

  // Borrows all three. The models are those of the utterance's
  // specification items, in order.
  HmmVoiceModification(const LinguisticUtterance* utterance,
                       const SynthesisControlParams* params,
                       ModelList* models);

  // Checks that the models are set up and match the specification items,
  // and enables the modification when some token carries "voicemod". Call
  // before the modifications; while not enabled they change nothing.
  bool Setup();

  // Rescales the models of every token whose "dur" is not 1 and recomputes
  // the list's total frames. False when a rescale fails.
  bool ModifyDurations();

  // Adds the logarithm of each token's "f0" to the log-F0 means of the
  // voiced frames of its models: row r of `lf0` (its means, dimension 0) is
  // the r-th voiced frame of the utterance. False, logged, without a
  // workspace.
  bool ModifyF0Stream(const BitVector& voicing, MlpgWorkspace* lf0) const;
  // The same on the first mean of the log-F0 PDFs of the voiced frames, one
  // (mean, precision) PDF per voiced frame. False, logged, when `pdfs` is
  // null or empty.
  bool ModifyF0Pdfs(const BitVector& voicing,
                    std::vector<RlsPdf>* pdfs) const;

  // The factor `name` of the item's "voicemod" set, clamped with a warning;
  // 1.0 when absent or not a number.
  static float GetScalingFactor(const TreeMap& features, const char* name);

  bool enabled() const { return enabled_; }

 private:
  // The factor `name` of the token above each specification item.
  std::vector<float> FactorsOfModels(const char* name) const;
  // The F0 walk shared by both F0 forms: calls add(voiced index, log factor)
  // for every voiced frame of a model whose factor is not 1.
  template <typename Add>
  void ForEachScaledVoicedFrame(const BitVector& voicing, Add add) const;

  const LinguisticUtterance* utterance_;
  const SynthesisControlParams* params_;
  ModelList* models_;
  bool enabled_ = false;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_VOICE_MODIFICATION_HMM_VOICE_MODIFICATION_H_
