// Aligns two parameter tracks along time by dynamic programming over frame
// similarities (absolute channel products over the norms, so scale and sign
// do not matter) and resamples the second onto the first's frames.

#ifndef ENGINE_HMM_DSP_TRACK_WARP_H_
#define ENGINE_HMM_DSP_TRACK_WARP_H_

#include <vector>

#include "engine/hmm/dsp/frame_matrix.h"

namespace speech {
namespace lyrra {
namespace hmm {

class TrackWarp {
 public:
  TrackWarp() = delete;

  // map gets a's frame count of entries: the frame of b chosen for each
  // frame of a; warped gets those frames of b. Only warping along time
  // exists: time_warping false logs an error, leaves map all zeros and
  // warped untouched. A single-frame track maps every frame to frame 0.
  static void Warp(const FrameMatrix& a, const FrameMatrix& b,
                   FrameMatrix* warped, std::vector<int>* map,
                   bool time_warping);

  // Replaces the track by its frames map[0], map[1], ... (each below the
  // frame count). Always true.
  static bool ApplyFrameMap(const std::vector<int>& map, FrameMatrix* track);

  // Similarity of two frames of n channels in [0, 1]; 0 when either frame
  // is all zeros.
  static double Similarity(const float* a, const float* b, int n);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_TRACK_WARP_H_
