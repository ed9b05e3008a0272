// The prosody a whole-utterance synthesis produced, written back into the
// utterance: per segment its central phone, its duration in seconds and
// the mean F0 of each of its five states, in the segment's "uf" features
// ("unit_name", "duration", "f0_first", "f0_leftmid", "f0_mid",
// "f0_rightmid", "f0_last"), beside whatever else "uf" holds.

#ifndef ENGINE_HMM_SYNTHESIZER_PROSODY_TO_UTTERANCE_H_
#define ENGINE_HMM_SYNTHESIZER_PROSODY_TO_UTTERANCE_H_

#include "engine/hmm/core/model.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {

// `models` go with the "phoneme" items in order; `f0` holds one row per
// frame of the models (channel 0, 0 when unvoiced). `frame_shift` is in
// seconds. False, logged, when the first model has not 5 states; nothing
// is then written.
bool ProsodyToUtt(float frame_shift, const ModelList& models, const Track& f0,
                  LinguisticUtterance* utterance);

// The central phone of a full-context label: the text between its first
// "-" and its first "+".
std::string CentralPhone(const std::string& label);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_PROSODY_TO_UTTERANCE_H_
