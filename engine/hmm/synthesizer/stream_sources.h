// What a voice gives each parameter stream of an utterance: its delta
// windows and GV model by model type, and whether a state is voiced.

#ifndef ENGINE_HMM_SYNTHESIZER_STREAM_SOURCES_H_
#define ENGINE_HMM_SYNTHESIZER_STREAM_SOURCES_H_

#include "engine/hmm/core/delta_window_set.h"
#include "engine/hmm/core/gv_model.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/core/model_type.h"

namespace speech {
namespace lyrra {
namespace hmm {

// The window set of the type; null when the voice has none or an empty one.
const DeltaWindowSet* StreamWindows(const HmmVoice& voice, ModelType type);

// The GV model of the type when `use_gv`; else, or without one, null.
const GvModel* StreamGvModel(const HmmVoice& voice, ModelType type,
                             bool use_gv);

// A flexible voice's state is voiced by weight (`weighted`: above the
// threshold), a compressed voice's by its stored flag.
inline bool StateVoiced(const MultiSpaceState& state, bool weighted,
                        float threshold) {
  return weighted ? state.voiced_weight > threshold : state.voiced;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_STREAM_SOURCES_H_
