// The synthesis driver of the full HMM voice, one class per storage
// variant: the road from a labelled utterance to audio that the voice's
// Synthesize, InitializeSynthesis and SynthesizeNextBuffer take.
//
// Both roads make a synthesis state, the models from the trees, apply the
// voice modification and generate the parameter streams. The whole road
// then vocodes every frame into the output's wave and F0 track, writes the
// realised prosody into the segments and, when asked, diagnostics; the
// buffered road writes segment times and leaves the vocoding to the buffer
// calls, which produce (N - 2) x P samples in all.

#ifndef ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_
#define ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/synthesizer/hmm_synthesis_state.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/synthesizer/synthesis_state.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Status of a buffered state while it produces samples.
constexpr int kProducing = 1;

template <typename Traits>
class HmmSynthesizerImp {
 public:
  using Voice = SpecializedHmmVoice<Traits>;

  // The output's utterance into its wave (16-bit, the voice's rate) and
  // its parameter track (the F0 per frame), whole. With the output's
  // copycat flag the segments' morph flags pick the durations and F0
  // targets of their "uf" maps to follow. False, logged; what was written
  // before the failure stays. With "save_gen_params" the utterance
  // gets object references "p_mcp" and "p_me" to new tracks, which the
  // utterance's reader then owns and deletes, and "p_f0" to the F0 track.
  static bool SynthesizeUtterance(const Voice& voice, const TreeMap& options,
                                  const SpeakerTransformsProto* transforms,
                                  SynthesisOutput* output);
  // A state with every parameter stream generated, status 0; null, logged.
  // The utterance must outlive it.
  static std::unique_ptr<HmmSynthesisState> InitializeBufferedSynthesis(
      const Voice& voice, const TreeMap& options,
      const SpeakerTransformsProto* transforms, LinguisticUtterance* utterance);
  // Up to `capacity` next samples into `buffer`; the count written. Marks
  // the state finished on the call that delivers the last sample.
  static int FillNextBuffer(HmmSynthesisState* state, int16_t* buffer,
                            int capacity);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_
