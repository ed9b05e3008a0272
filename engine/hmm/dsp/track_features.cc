#include "engine/hmm/dsp/track_features.h"

#include "engine/hmm/dsp/delta_windows.h"
#include "engine/hmm/dsp/frame_matrix.h"
#include "engine/hmm/dsp/track_warp.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

FrameMatrix ToMatrix(const Track& track) {
  FrameMatrix matrix(track.num_frames(), track.num_channels());
  for (int f = 0; f < matrix.frames; ++f) {
    float* row = matrix.frame(f);
    for (int c = 0; c < matrix.channels; ++c) row[c] = track.value(f, c);
  }
  return matrix;
}

void CopyValues(const FrameMatrix& matrix, Track* track) {
  for (int f = 0; f < matrix.frames; ++f) {
    const float* row = matrix.frame(f);
    for (int c = 0; c < matrix.channels; ++c) track->value(f, c) = row[c];
  }
}

// `to` takes the values, time and voicing of frame `from_frame` of `from`
// in its frame `to_frame`; the channel counts are equal.
void CopyFrame(const Track& from, int from_frame, Track* to, int to_frame) {
  for (int c = 0; c < from.num_channels(); ++c) {
    to->value(to_frame, c) = from.value(from_frame, c);
  }
  to->time(to_frame) = from.time(from_frame);
  if (from.voicing_enabled()) {
    to->voicing(to_frame) = from.voiced(from_frame);
  }
}

}  // namespace

bool AppendDynamicFeatures(Track* track) {
  FrameMatrix matrix = ToMatrix(*track);
  AppendDynamicFeatures(&matrix);
  track->Resize(matrix.frames, matrix.channels);
  CopyValues(matrix, track);
  return true;
}

void AlignTracks(const Track& source, const Track& target, Track* output,
                 std::vector<int>* path, bool time_warping) {
  FrameMatrix warped;
  TrackWarp::Warp(ToMatrix(source), ToMatrix(target), &warped, path,
                  time_warping);
  if (!time_warping) return;
  output->Clear();
  output->Resize(source.num_frames(), target.num_channels());
  if (target.num_frames() == 0) return;
  for (int f = 0; f < source.num_frames(); ++f) {
    CopyFrame(target, (*path)[f], output, f);
  }
}

bool WarpTrack(const std::vector<int>& path, Track* track) {
  Track warped;
  warped.Resize(static_cast<int>(path.size()), track->num_channels());
  warped.set_voicing_enabled(track->voicing_enabled());
  for (size_t k = 0; k < path.size(); ++k) {
    CopyFrame(*track, path[k], &warped, static_cast<int>(k));
  }
  track->CopyFrom(warped);
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
