#include "engine/hmm/dsp/delta_windows.h"

namespace speech {
namespace lyrra {
namespace hmm {

DeltaWindows::DeltaWindows()
    : windows({{1.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}}) {}

bool AppendDynamicFeatures(Track* track) {
  static const DeltaWindows kWindows;
  const int frames = track->num_frames();
  const int channels = track->num_channels();
  const int count = static_cast<int>(kWindows.windows.size());
  // In place: the statics keep their cells and window w writes channels
  // w C to w C + C - 1. The last window goes first, so that the statics the
  // windows read are overwritten last, by the static window, which reads
  // only its own cell.
  track->Resize(frames, count * channels);
  for (int w = count - 1; w >= 0; --w) {
    const std::vector<float>& window = kWindows.windows[w];
    const int h = static_cast<int>(window.size()) / 2;
    for (int t = 0; t < frames; ++t) {
      for (int c = 0; c < channels; ++c) {
        float sum = 0;
        bool undefined = false;
        for (int j = 0; j <= 2 * h; ++j) {
          const int k = t - h + j;
          if (k < 0 || k >= frames) continue;
          const float value = track->value(k, c);
          if (value == kUndefinedFeature) {
            undefined = true;
            break;
          }
          sum += window[j] * value;
        }
        track->value(t, w * channels + c) = undefined ? kUndefinedFeature : sum;
      }
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
