// The timing an utterance's segments get from its models: the voice
// modification's duration change, then each segment's "start" and "end"
// (and "mid" when the unit is not the phone) in seconds, propagated to the
// items above the segments.

#ifndef ENGINE_HMM_SYNTHESIZER_SEGMENT_TIMES_H_
#define ENGINE_HMM_SYNTHESIZER_SEGMENT_TIMES_H_

#include "engine/hmm/core/model.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/voice_modification/hmm_voice_modification.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Runs the modification's set-up and its duration change; a failed set-up
// leaves it disabled, with the warning "Failed to initialize HMM voice
// modification.".
void ModifyDurations(HmmVoiceModification* modification);

// Segment i runs from the end of segment i - 1 for model i's frames; the
// walk stops at the shorter of the two lists. Nothing is written without
// models.
void WriteSegmentTimes(const SynthesisControlParams& control,
                       const ModelList& models, LinguisticUtterance* utterance);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_SEGMENT_TIMES_H_
