#ifndef ENGINE_COMMON_CORE_ARRAY2D_H_
#define ENGINE_COMMON_CORE_ARRAY2D_H_

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>

namespace speech {
namespace lyrra {

// A rectangular array of 4-byte elements, stored row after row in one block:
// element (r, c) is data()[r * width() + c]. Resizing keeps the part of the
// old contents that still fits, so a track can change its frame and channel
// counts without losing values.
template <typename T>
class Array2D {
  static_assert(sizeof(T) == 4, "Array2D holds 4-byte elements");

 public:
  Array2D() = default;
  Array2D(const Array2D&) = delete;
  Array2D& operator=(const Array2D&) = delete;

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Changes the dimensions. The overlap of old and new rows and columns keeps
  // its values, every other element is zero; same dimensions change nothing.
  void Resize(int32_t width, int32_t height) {
    assert(width >= 0 && height >= 0);
    if (data_ && width == width_ && height == height_) return;
    std::unique_ptr<T[]> fresh(
        new T[static_cast<int64_t>(width) * height]());  // zero-filled
    if (data_) {
      const int32_t rows = std::min(height, height_);
      const int32_t columns = std::min(width, width_);
      for (int32_t r = 0; r < rows; ++r) {
        std::memcpy(fresh.get() + static_cast<int64_t>(r) * width,
                    data_.get() + static_cast<int64_t>(r) * width_,
                    sizeof(T) * columns);
      }
    }
    data_ = std::move(fresh);
    width_ = width;
    height_ = height;
  }

  // Frees the data; both dimensions become 0.
  void Clear() {
    data_.reset();
    width_ = 0;
    height_ = 0;
  }

  void CopyFrom(const Array2D& other) {
    if (&other == this) return;
    Clear();
    if (!other.data_) return;
    Resize(other.width_, other.height_);
    std::memcpy(data_.get(), other.data_.get(),
                sizeof(T) * static_cast<int64_t>(width_) * height_);
  }

 private:
  std::unique_ptr<T[]> data_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_ARRAY2D_H_
