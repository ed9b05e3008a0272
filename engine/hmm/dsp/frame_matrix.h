// Frames by channels of float values, row by row: the part of a parameter
// track that the track helpers (dynamic features, warping) read and write.

#ifndef ENGINE_HMM_DSP_FRAME_MATRIX_H_
#define ENGINE_HMM_DSP_FRAME_MATRIX_H_

#include <cstddef>
#include <vector>

namespace speech {
namespace lyrra {
namespace hmm {

struct FrameMatrix {
  FrameMatrix() = default;
  FrameMatrix(int frames, int channels)
      : frames(frames), channels(channels),
        values(static_cast<size_t>(frames) * channels, 0.0f) {}

  float* frame(int f) {
    return values.data() + static_cast<size_t>(f) * channels;
  }
  const float* frame(int f) const {
    return values.data() + static_cast<size_t>(f) * channels;
  }

  int frames = 0;
  int channels = 0;
  std::vector<float> values;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_FRAME_MATRIX_H_
