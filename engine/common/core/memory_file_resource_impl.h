// A read-only FileResource over one contiguous buffer: a whole file read at
// Open through a resource of kind R, or memory the caller lends.
//
// Data() hands out pointers into the buffer, valid while the buffer is:
// for lent memory as long as the caller keeps it, for an opened file as
// long as this resource (or the resource a clone came from) lives. Seeks
// and reads are those of MemoryBufferResource.

#ifndef ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_
#define ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/memory_buffer_resource.h"

namespace speech {
namespace lyrra {

template <typename R>
class MemoryFileResourceImpl : public MemoryBufferResource {
 public:
  // An empty resource; Open fills it.
  MemoryFileResourceImpl() = default;
  // Wraps `size` bytes at `data`, which must outlive the resource.
  MemoryFileResourceImpl(const char* data, int64_t size)
      : MemoryBufferResource(data, size) {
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
  // Reads the whole file into a new buffer of its own; false for writing.
  bool Open(const std::string& path, bool writable, void* extra) override;
  char* GetLine(char* text, int n) override;

 private:
  void Release() {
    if (owns_buffer_) free(const_cast<char*>(start_));
    start_ = cursor_ = nullptr;
    size_ = 0;
    owns_buffer_ = false;
  }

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
