/*
 * Parses the text form into windows, derives each window's frame extents from its coefficient
 * count, and tracks the smallest left and largest right extent over all windows. Write prints the
 * same form back, and Equals compares two sets field by field. Parse builds into a local vector
 * and swaps it in only once every line passes, so a failed parse leaves an existing set unchanged.
 */
#include "engine/hmm/core/delta_window_set.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool DeltaWindowSet::Parse(const std::string& text) {
  const std::vector<std::string> lines = SplitString(text, '\n');
  std::vector<Window> windows(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // strtod reads only the leading number, so "3.9 1 2 3" yields 3.9 and a non-numeric line
    // yields 0, which the next check rejects.
    const double leading = strtod(lines[i].c_str(), nullptr);
    // Compared as a double first: a huge count must not overflow the int.
    if (!(leading >= 1)) return false;
    const std::vector<std::string> fields = SplitString(lines[i], ' ');
    // The count must be below the field count, which bounds it by the line length before the cast;
    // "1e30 1" fails here. A fractional count such as 3.9 passes with four fields and truncates to
    // 3.
    if (leading >= static_cast<double>(fields.size())) return false;
    const int n = static_cast<int>(leading);
    if (static_cast<size_t>(n) + 1 != fields.size()) return false;
    Window& window = windows[i];
    window.coefficients.resize(n);
    for (int j = 0; j < n; ++j) {
      window.coefficients[j] = StringToFloat(fields[j + 1]);
    }
    // Example: n = 3 spans -1..1, n = 2 spans -1..0 and n = 4 spans -2..1, so right - left + 1 is
    // always n, which Write relies on.
    window.left = -(n / 2);
    window.right = n / 2 - (n % 2 == 0 ? 1 : 0);
  }
  windows_.swap(windows);
  min_left_ = 0;
  max_right_ = 0;
  // Both extents start at 0, so min_left_ stays at or below 0 and max_right_ at or above 0, even
  // with no windows.
  for (const Window& window : windows_) {
    min_left_ = std::min(min_left_, window.left);
    max_right_ = std::max(max_right_, window.right);
  }
  max_width_ = std::max(min_left_, max_right_);
  return true;
}

std::unique_ptr<DeltaWindowSet> DeltaWindowSet::Create(
    const std::string& text) {
  std::unique_ptr<DeltaWindowSet> set(new DeltaWindowSet);
  if (!set->Parse(text)) return nullptr;
  return set;
}

bool DeltaWindowSet::Write(FileResource* resource) const {
  for (const Window& window : windows_) {
    resource->Printf("%d ", window.right - window.left + 1);
    for (float c : window.coefficients) resource->Printf("%f ", c);
    resource->Printf("\n");
  }
  return true;
}

bool DeltaWindowSet::Equals(const DeltaWindowSet& other,
                            float tolerance) const {
  if (count() != other.count()) return false;
  for (int i = 0; i < count(); ++i) {
    const Window& a = windows_[i];
    const Window& b = other.windows_[i];
    if (a.left != b.left || a.right != b.right) return false;
    // Equal extents imply equal coefficient counts, so indexing b by a's size stays in range.
    for (size_t j = 0; j < a.coefficients.size(); ++j) {
      if (std::fabs(a.coefficients[j] - b.coefficients[j]) > tolerance) {
        return false;
      }
    }
  }
  return max_width_ == other.max_width_ && max_right_ == other.max_right_ &&
         min_left_ == other.min_left_;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
