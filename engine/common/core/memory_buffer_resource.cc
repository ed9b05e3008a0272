/*
 * Implements position, seeking and reading over a fixed buffer, where the position is the distance
 * from start_ to cursor_. Seek turns whence and offset into an absolute target with overflow
 * clamped, then refuses any target outside 0..size_. Read counts in whole elements and copies what
 * fits.
 */
#include "engine/common/core/memory_buffer_resource.h"

#include <climits>
#include <cstring>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// Seek distances are reported as "%d"; larger ones show as INT_MAX.
int AsReportedDistance(int64_t distance) {
  // For example, a distance of 3000000000 is reported as 2147483647.
  return distance > INT_MAX ? INT_MAX : static_cast<int>(distance);
}

}  // namespace

bool MemoryBufferResource::Seek(int whence, int64_t offset) {
  int64_t base;
  // Whence 0, 1 and 2 measure the offset from the start, the current position and the end.
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = Tell(); break;
    case 2: base = size_; break;
    default: return true;
  }
  int64_t target;
  // On overflow the target is clamped to the extreme that matches the offset's sign, which then
  // falls out of range and is refused. For example, size 10 plus INT64_MAX clamps to INT64_MAX and
  // is reported as beyond the end by INT_MAX.
  if (__builtin_add_overflow(base, offset, &target)) {
    target = offset > 0 ? INT64_MAX : INT64_MIN;
  }
  if (target > size_) {
    LYRRA_LOG_ERROR("Attempt to seek beyond buffer end (by %d bytes)!",
                    AsReportedDistance(target - size_));
    return false;
  }
  if (target < 0) {
    // INT64_MIN is the one value whose negation overflows.
    const int64_t before = target == INT64_MIN ? INT64_MAX : -target;
    LYRRA_LOG_ERROR("Attempt to seek before buffer start (by %d bytes)!",
                    AsReportedDistance(before));
    return false;
  }
  // target lies in 0..size_, so the cursor stays inside the buffer or at one past its end.
  cursor_ = start_ + target;
  return true;
}

int64_t MemoryBufferResource::Read(void* buffer, int64_t element_size,
                                   int64_t count) {
  if (count <= 0 || element_size <= 0) return 0;
  const int64_t position = Tell();
  // Counted in elements, so element_size * count cannot overflow.
  const int64_t available = (size_ - position) / element_size;
  if (count <= available) {
    memcpy(buffer, cursor_, element_size * count);
    cursor_ += element_size * count;
    return count;
  }
  LYRRA_LOG_WARNING("Attempt to read over buffer boundary, truncating read");
  // With nothing whole left, nothing is copied and the error is logged on top of the warning.
  if (available > 0) {
    memcpy(buffer, cursor_, element_size * available);
    cursor_ += element_size * available;
    return available;
  }
  LYRRA_LOG_ERROR(
      "Attempt to read beyond buffer, length = %lld, cur_pos_ = %lld, "
      "sizeof_element = %lld, count = %lld",
      static_cast<long long>(size_), static_cast<long long>(position),
      static_cast<long long>(element_size), static_cast<long long>(count));
  return 0;
}

}  // namespace lyrra
}  // namespace speech
