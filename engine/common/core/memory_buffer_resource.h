// The reading side of the read-only resources over one buffer in memory:
// position, seeks and reads. Subclasses own or borrow the bytes, open and
// clone. Seeks outside 0..Size() are refused with an error; reads past the
// end copy the whole elements that remain, with a warning. Writes do
// nothing.

#ifndef ENGINE_COMMON_CORE_MEMORY_BUFFER_RESOURCE_H_
#define ENGINE_COMMON_CORE_MEMORY_BUFFER_RESOURCE_H_

#include <cstdint>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class MemoryBufferResource : public FileResource {
 public:
  int64_t Size() override { return size_; }
  // A whence other than 0, 1, 2 leaves the position and succeeds.
  bool Seek(int whence, int64_t offset) override;
  int64_t Tell() const override { return cursor_ - start_; }
  const char* Data() const override { return cursor_; }
  bool IsMemoryResource() const override { return true; }
  bool Eof() const override { return start_ == nullptr || Tell() >= size_; }
  bool Flush() override { return true; }
  void Rewind() override { cursor_ = start_; }
  int64_t Read(void* buffer, int64_t element_size, int64_t count) override;
  int GetChar() override {
    if (Tell() >= size_) return -1;
    return static_cast<unsigned char>(*cursor_++);
  }
  // Steps back one byte; the buffer is never changed, whatever c is.
  int UngetChar(int c) override {
    if (Tell() > 0) --cursor_;
    return c;
  }
  int64_t WriteRaw(const void*, int64_t, int64_t) override { return 0; }

 protected:
  MemoryBufferResource() = default;
  MemoryBufferResource(const char* start, int64_t size)
      : start_(start), cursor_(start), size_(size) {}

  const char* start_ = nullptr;
  const char* cursor_ = nullptr;
  int64_t size_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_MEMORY_BUFFER_RESOURCE_H_
