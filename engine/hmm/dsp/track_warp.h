// Aligns two parameter tracks along time by dynamic programming over frame
// similarities (absolute channel products over the norms, so scale and sign
// do not matter) and resamples the second onto the first's frames.
//
//   std::vector<int> map;
//   TrackWarp::Warp(generated, natural, &aligned, &map, true);
//   TrackWarp::ApplyFrameMap(map, &other_natural);

#ifndef ENGINE_HMM_DSP_TRACK_WARP_H_
#define ENGINE_HMM_DSP_TRACK_WARP_H_

#include <vector>

#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {

class TrackWarp {
 public:
  TrackWarp() = delete;

  // map gets a's frame count of entries: the frame of b chosen for each
  // frame of a. warped is resized to a's frame and channel counts and
  // frame i takes the channel values of b's frame map[i]; its times and
  // voicing are what the resize leaves. Only warping along time exists:
  // time_warping false logs an error, leaves map all zeros and warped
  // untouched. A single-frame track maps every frame to frame 0; a b
  // without frames leaves the values 0. Frames are compared and copied
  // over the channels both tracks have; a frame of zeros has similarity 0.
  static void Warp(const Track& a, const Track& b, Track* warped,
                   std::vector<int>* map, bool time_warping);
  // The same without the map.
  static void Warp(const Track& a, const Track& b, Track* warped,
                   bool time_warping);

  // Replaces the track by its frames map[0], map[1], ... (each below the
  // frame count) with their values, times and voicing; the frame shift
  // becomes 0. Always true.
  static bool ApplyFrameMap(const std::vector<int>& map, Track* track);

 private:
  // Path of the alignment: pairs (first[k], second[k]) of frame indices.
  struct Path {
    std::vector<int> first;
    std::vector<int> second;
  };

  static void AlignTracks(const Track& a, const Track& b, Track* warped,
                          std::vector<int>* map);
  // (na + 1) x (nb + 1) similarities, row and column 0 left 0.
  static std::vector<double> ComputeSimilarity(const Track& a, const Track& b,
                                               int channels);
  // Turns the costs into accumulated costs in place; returns the na x nb
  // predecessors: 0 diagonal step, 1 step in a only, 2 step in b only.
  static std::vector<unsigned> AccumulateCost(int na, int nb,
                                              std::vector<double>* cost);
  // The steps back from (na - 1, nb - 1), which is left out, to the first
  // pair that touches frame 0 of either track, in forward order.
  static Path Backtrack(int na, int nb,
                        const std::vector<unsigned>& predecessors);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_TRACK_WARP_H_
