// A read-only FileResource over one contiguous buffer: a whole file read at
// Open through a resource of kind R, or memory the caller lends.
//
// Data() hands out pointers into the buffer, valid while the buffer is:
// for lent memory as long as the caller keeps it, for an opened file as
// long as this resource (or the resource a clone came from) lives. Seeks
// outside 0..Size() are refused; reads past the end copy the whole
// elements left.

#ifndef ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_
#define ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

template <typename R>
class MemoryFileResourceImpl : public FileResource {
 public:
  // An empty resource; Open fills it.
  MemoryFileResourceImpl() = default;
  // Wraps `size` bytes at `data`, which must outlive the resource.
  MemoryFileResourceImpl(const char* data, int64_t size)
      : start_(data), cursor_(data), size_(size) {
    set_name("buffer");
  }
  ~MemoryFileResourceImpl() override { Release(); }

  // Same buffer and name, position 0; borrows the buffer.
  std::unique_ptr<FileResource> Clone() const override {
    std::unique_ptr<MemoryFileResourceImpl> clone(
        new MemoryFileResourceImpl(start_, size_));
    clone->set_name(GetName());
    return clone;
  }
  int64_t Size() override { return size_; }
  // Reads the whole file into a new buffer of its own; false for writing.
  bool Open(const std::string& path, bool writable, void* extra) override;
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
  // Steps back; the buffer is never changed, whatever c is.
  int UngetChar(int c) override {
    if (Tell() > 0) --cursor_;
    return c;
  }
  char* GetLine(char* text, int n) override;
  int64_t WriteRaw(const void*, int64_t, int64_t) override { return 0; }

 private:
  void Release() {
    if (owns_buffer_) free(const_cast<char*>(start_));
    start_ = cursor_ = nullptr;
    size_ = 0;
    owns_buffer_ = false;
  }

  const char* start_ = nullptr;
  const char* cursor_ = nullptr;
  int64_t size_ = 0;
  bool owns_buffer_ = false;
};

template <typename R>
bool MemoryFileResourceImpl<R>::Open(const std::string& path, bool writable,
                                     void* extra) {
  if (writable) return false;
  R file;
  if (!file.Open(path, false, extra)) {
    LYRRA_LOG_ERROR("Failed to fopen path \"%s\"", path.c_str());
    return false;
  }
  set_name("");
  const int64_t size = file.Size();
  char* buffer = static_cast<char*>(malloc(size > 0 ? size : 1));
  if (buffer == nullptr) {
    LYRRA_LOG_ERROR("MemoryFileResourceImpl: Failed to allocate %ld buffer",
                    static_cast<long>(size));
    return false;
  }
  const int64_t read = size > 0 ? file.Read(buffer, 1, size) : 0;
  if (read != size) {
    LYRRA_LOG_ERROR(
        "MemoryFileResourceImpl: Failed to read entire file read %ld wanted "
        "%ld",
        static_cast<long>(read), static_cast<long>(size));
    free(buffer);
    return false;
  }
  // A buffer from an earlier Open would otherwise leak.
  Release();
  start_ = cursor_ = buffer;
  size_ = size;
  owns_buffer_ = true;
  set_name(path);
  return true;
}

template <typename R>
bool MemoryFileResourceImpl<R>::Seek(int whence, int64_t offset) {
  int64_t target = Tell();
  if (whence == 0) target = offset;
  if (whence == 1) target = Tell() + offset;
  if (whence == 2) target = size_ + offset;
  if (target > size_) {
    LYRRA_LOG_ERROR("Attempt to seek beyond buffer end (by %d bytes)!",
                    static_cast<int>(target - size_));
    return false;
  }
  if (target < 0) {
    LYRRA_LOG_ERROR("Attempt to seek before buffer start (by %d bytes)!",
                    static_cast<int>(-target));
    return false;
  }
  cursor_ = start_ + target;
  return true;
}

template <typename R>
int64_t MemoryFileResourceImpl<R>::Read(void* buffer, int64_t element_size,
                                        int64_t count) {
  if (count <= 0 || element_size <= 0) return 0;
  const int64_t left = size_ - Tell();
  // Divided rather than multiplied: a huge count must not overflow.
  if (count <= left / element_size) {
    memcpy(buffer, cursor_, element_size * count);
    cursor_ += element_size * count;
    return count;
  }
  LYRRA_LOG_WARNING("Attempt to read over buffer boundary, truncating read");
  const int64_t n = left / element_size;
  if (n > 0) {
    memcpy(buffer, cursor_, element_size * n);
    cursor_ += element_size * n;
    return n;
  }
  LYRRA_LOG_ERROR(
      "Attempt to read beyond buffer, length = %lld, cur_pos_ = %lld, "
      "sizeof_element = %lld, count = %lld",
      static_cast<long long>(size_), static_cast<long long>(Tell()),
      static_cast<long long>(element_size), static_cast<long long>(count));
  return 0;
}

template <typename R>
char* MemoryFileResourceImpl<R>::GetLine(char* text, int n) {
  if (n <= 1) {
    if (n == 1) text[0] = '\0';
    return text;
  }
  int stored = 0;
  while (stored < n - 1) {
    const int c = GetChar();
    if (c < 0) break;
    text[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  text[stored] = '\0';
  return stored == 0 ? nullptr : text;
}

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_
