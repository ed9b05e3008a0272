#include "engine/hmm/dsp/delta_windows.h"

namespace speech {
namespace lyrra {
namespace hmm {

DeltaWindows::DeltaWindows()
    : windows({{1.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}}) {}

bool AppendDynamicFeatures(FrameMatrix* track) {
  static const DeltaWindows kWindows;
  const int frames = track->frames;
  const int channels = track->channels;
  const int count = static_cast<int>(kWindows.windows.size());
  FrameMatrix result(frames, count * channels);
  for (int w = 0; w < count; ++w) {
    const std::vector<float>& window = kWindows.windows[w];
    const int h = static_cast<int>(window.size()) / 2;
    for (int t = 0; t < frames; ++t) {
      for (int c = 0; c < channels; ++c) {
        float sum = 0;
        bool undefined = false;
        for (int j = 0; j <= 2 * h; ++j) {
          const int k = t - h + j;
          if (k < 0 || k >= frames) continue;
          const float value = track->frame(k)[c];
          if (value == kUndefinedFeature) {
            undefined = true;
            break;
          }
          sum += window[j] * value;
        }
        result.frame(t)[w * channels + c] = undefined ? kUndefinedFeature : sum;
      }
    }
  }
  *track = std::move(result);
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
