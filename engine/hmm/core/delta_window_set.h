// The regression windows of one stream: the static window and the windows
// that compute dynamic features from neighbouring frames.
//
// Text form, one line per window: the number of coefficients n, then the n
// coefficients, each number followed by a blank. A window of n coefficients
// spans the frame offsets -(n / 2) .. n / 2, less one on the right for an
// even n.

#ifndef ENGINE_HMM_CORE_DELTA_WINDOW_SET_H_
#define ENGINE_HMM_CORE_DELTA_WINDOW_SET_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {
namespace hmm {

class DeltaWindowSet {
 public:
  DeltaWindowSet() = default;
  DeltaWindowSet(const DeltaWindowSet&) = delete;
  DeltaWindowSet& operator=(const DeltaWindowSet&) = delete;

  // Fills an empty set from the text form. Fails, logging nothing, on a
  // line whose count is below 1 (a non-numeric one included) or whose
  // number of fields is not the count plus one. Empty text gives no windows.
  bool Parse(const std::string& text);
  // A new set parsed from the text; null when parsing fails.
  static std::unique_ptr<DeltaWindowSet> Create(const std::string& text);
  // The text form ("%d " then "%f " per coefficient, "\n"). Returns true.
  bool Write(FileResource* resource) const;
  // Same windows and extents, coefficients within `tolerance` (inclusive).
  bool Equals(const DeltaWindowSet& other, float tolerance) const;

  int count() const { return static_cast<int>(windows_.size()); }
  int left(int window) const { return windows_[window].left; }
  int right(int window) const { return windows_[window].right; }
  // The coefficient at a frame offset from left(window) to right(window).
  float coefficient(int window, int offset) const {
    const Window& w = windows_[window];
    return w.coefficients[offset - w.left];
  }
  // The smallest left extent, never above 0.
  int min_left() const { return min_left_; }
  // The largest right extent, never below 0.
  int max_right() const { return max_right_; }
  // The larger of min_left and max_right, so always max_right.
  int max_width() const { return max_width_; }

 private:
  struct Window {
    int left = 0;
    int right = 0;
    std::vector<float> coefficients;  // from `left` on
  };

  std::vector<Window> windows_;
  int min_left_ = 0;
  int max_right_ = 0;
  int max_width_ = 0;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_DELTA_WINDOW_SET_H_
