// The track helpers of delta_windows.h and track_warp.h on engine Tracks:
// each frame's channels are the values, times and voicing bits follow the
// frames they belong to.

#ifndef ENGINE_HMM_DSP_TRACK_FEATURES_H_
#define ENGINE_HMM_DSP_TRACK_FEATURES_H_

#include <vector>

#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {

// AppendDynamicFeatures on the track's channels: C become 3C (statics,
// deltas, delta-deltas); times and voicing stay. Always true.
bool AppendDynamicFeatures(Track* track);

// TrackWarp::Warp of two tracks: path gets, for every frame of `source`,
// the frame of `target` matched to it, and `output` those frames of the
// target (the source's frame count, the target's channels, times and
// voicing).
void AlignTracks(const Track& source, const Track& target, Track* output,
                 std::vector<int>* path, bool time_warping);

// The track becomes its frames path[0], path[1], ... (each below its frame
// count), with their times and voicing. Always true.
bool WarpTrack(const std::vector<int>& path, Track* track);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_TRACK_FEATURES_H_
