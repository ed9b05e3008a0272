// A ring of 256 owned items addressed by ever-growing absolute indices:
// item i lives in slot i mod 256, and the ring holds start_index() ..
// end_index() (both -1 while fresh). Replacing, deleting or clearing an
// item destroys it.
//
//   CircularBuffer<SpeechFrame> frames;
//   if (!frames.IsFull()) frames.Push(new SpeechFrame);
//   SpeechFrame* oldest = frames.GetItem(frames.start_index());
//   frames.DeleteUntilItem(frames.start_index() + 1);

#ifndef ENGINE_VOCODER_CIRCULAR_BUFFER_H_
#define ENGINE_VOCODER_CIRCULAR_BUFFER_H_

#include <cstdint>
#include <memory>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

template <typename T>
class CircularBuffer {
 public:
  static constexpr int32_t kSize = 256;

  CircularBuffer() = default;
  CircularBuffer(const CircularBuffer&) = delete;
  CircularBuffer& operator=(const CircularBuffer&) = delete;

  // Destroys every item; back to fresh.
  void Clear() {
    start_index_ = end_index_ = -1;
    for (auto& slot : slots_) slot.reset();
  }

  // Stores `item` under end_index() + 1 and owns it in every case: a full
  // ring logs the overflow, destroys the item and returns false.
  bool Push(T* item) {
    std::unique_ptr<T> owned(item);
    if (start_index_ == -1) start_index_ = 0;
    if (end_index_ - start_index_ > kSize - 2) {
      LYRRA_LOG_ERROR(
          "Push data overflow. start_index = %d, end_index = %d, buffer size "
          "= %d",
          start_index_, end_index_, kSize);
      return false;
    }
    ++end_index_;
    if (!SetItem(end_index_, owned.release())) {
      LYRRA_LOG_ERROR(
          "Push failed - this should not happen. start_index = %d, "
          "end_index = %d, buffer size = %d",
          start_index_, end_index_, kSize);
      return false;
    }
    return true;
  }

  bool IsFull() const { return end_index_ - start_index_ == kSize - 1; }

  // The item under `index`, still owned by the ring; null (logged) when the
  // index is not held.
  T* GetItem(int32_t index) const {
    if (start_index_ == -1 || index < start_index_ || index > end_index_) {
      LYRRA_LOG_ERROR(
          "Attempt to get item %d that does not exist in the buffer", index);
      return nullptr;
    }
    return slots_[index & (kSize - 1)].get();
  }

  // Replaces (destroying) the item under a held index; `item` may be null.
  // On an index outside the ring `item` is destroyed too.
  bool SetItem(int32_t index, T* item) {
    std::unique_ptr<T> owned(item);
    if (index < start_index_) {
      LYRRA_LOG_ERROR("Index %d is too small (minimum value = %d)", index,
                      start_index_);
      return false;
    }
    if (index > end_index_) {
      LYRRA_LOG_ERROR("Index %d is too big (maximum value = %d)", index,
                      end_index_);
      return false;
    }
    slots_[index & (kSize - 1)] = std::move(owned);
    return true;
  }

  // Destroys every item before `index` and makes `index` the oldest.
  bool DeleteUntilItem(int32_t index) {
    for (int32_t i = start_index_; i < index; ++i) {
      if (!SetItem(i, nullptr)) return false;
    }
    start_index_ = index;
    return true;
  }

  int32_t start_index() const { return start_index_; }
  int32_t end_index() const { return end_index_; }

 private:
  int32_t start_index_ = -1;
  int32_t end_index_ = -1;
  std::unique_ptr<T> slots_[kSize];
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_CIRCULAR_BUFFER_H_
