// The dynamic features of delta_windows.h on engine Tracks: each frame's
// channels are the values, times and voicing bits stay with their frames.

#ifndef ENGINE_HMM_DSP_TRACK_FEATURES_H_
#define ENGINE_HMM_DSP_TRACK_FEATURES_H_

#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {

// AppendDynamicFeatures on the track's channels: C become 3C (statics,
// deltas, delta-deltas); times and voicing stay. Always true.
bool AppendDynamicFeatures(Track* track);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_TRACK_FEATURES_H_
