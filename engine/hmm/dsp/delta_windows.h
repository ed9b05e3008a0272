// Static and dynamic features of a parameter track: the default windows
// (static, delta, delta-delta) applied to every channel, with the undefined
// value marker propagated to every result whose window touches it. Each
// frame's channels are the values; times and voicing bits stay with their
// frames.

#ifndef ENGINE_HMM_DSP_DELTA_WINDOWS_H_
#define ENGINE_HMM_DSP_DELTA_WINDOWS_H_

#include <vector>

#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {

// A frame value equal to this is undefined in its channel.
constexpr float kUndefinedFeature = -1e10f;

struct DeltaWindows {
  // (1), (-0.5, 0, 0.5), (1, -2, 1). Window w of 2h + 1 coefficients weighs
  // frames t - h .. t + h for frame t.
  DeltaWindows();

  std::vector<std::vector<float>> windows;
};

// Replaces the track's C channels by 3C: all static channels, then all
// delta channels, then all delta-delta channels. Frames beyond the track's
// ends are left out of the sums; times and voicing stay. Always true.
bool AppendDynamicFeatures(Track* track);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_DELTA_WINDOWS_H_
