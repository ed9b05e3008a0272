/*
 * Copies a Track's channel values into a FrameMatrix, lets the matrix overload of
 * AppendDynamicFeatures widen it, and copies the result back. Frame times and voicing are never
 * read or written here.
 */
#include "engine/hmm/dsp/track_features.h"

#include "engine/hmm/dsp/delta_windows.h"
#include "engine/hmm/dsp/frame_matrix.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool AppendDynamicFeatures(Track* track) {
  FrameMatrix matrix(track->num_frames(), track->num_channels());
  for (int f = 0; f < matrix.frames; ++f) {
    float* row = matrix.frame(f);
    for (int c = 0; c < matrix.channels; ++c) row[c] = track->value(f, c);
  }
  AppendDynamicFeatures(&matrix);
  track->Resize(matrix.frames, matrix.channels);
  for (int f = 0; f < matrix.frames; ++f) {
    const float* row = matrix.frame(f);
    for (int c = 0; c < matrix.channels; ++c) track->value(f, c) = row[c];
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
