// The utterance HMM from a voice's decision trees: one hmm::Model per
// segment of the utterance's "phoneme" stream, named by its "hmm_label",
// with per state the PDFs the trees choose copied from the pools (speaker
// transform applied) and the state durations in frames.
//
// Durations come per segment from the duration PDFs, the duration factor
// and a remainder carried across the utterance, the first and last
// segments stretched to "sils_duration"; or, with "total_length_secs" set,
// from one duration factor that makes the utterance that long (stored in
// the control parameters). A segment's "uf" features steer its durations.

#ifndef ENGINE_HMM_SYNTHESIZER_MODELS_FROM_TREES_H_
#define ENGINE_HMM_SYNTHESIZER_MODELS_FROM_TREES_H_

#include <vector>

#include "engine/hmm/core/model.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

// One custom HMM per segment, whose state PDFs replace the trees' choice.
using CustomModelList = std::vector<Hmm<MultiSpaceState>>;

// Appends the models to `models` and adds to its totals. `transforms` and
// `custom` may be null; `morph` computes each segment's morph kind;
// `mixed_excitation` also looks up the excitation PDFs. False after one
// logged error; the models built so far stay in the list (all of them are
// cleared when the total length is too short).
template <typename Traits>
bool SetupModelsFromTrees(const SpecializedHmmVoice<Traits>& voice,
                          SynthesisControlParams* params,
                          const LinguisticUtterance& utterance,
                          ModelList* models,
                          const SpeakerTransformsProto* transforms,
                          const CustomModelList* custom, bool morph,
                          bool mixed_excitation);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_MODELS_FROM_TREES_H_
