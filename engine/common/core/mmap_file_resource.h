// MmapFileResource: a read-only FileResource that maps a whole file into
// memory and serves every read from the mapping.
//
// It is a memory resource: Data() points straight into the file's bytes, so
// tables can be used in place without copying. Seeks outside 0..Size() are
// refused with an error; reads past the end copy the whole elements that
// remain, with a warning.

#ifndef ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
#define ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class MmapFileResource : public FileResource {
 public:
  // Maps `path`; null, with an error logged, when it cannot be mapped (a
  // mapping is never writable, so `writable` true always fails).
  static std::unique_ptr<MmapFileResource> OpenFile(const std::string& path,
                                                    bool writable);

  MmapFileResource() = default;
  // Unmaps the file when this resource owns the mapping.
  ~MmapFileResource() override;

  // A new mapping of the same file, positioned at the start.
  std::unique_ptr<FileResource> Clone() const override;
  int64_t Size() override { return size_; }
  // Fails without a message when `writable`. An empty file cannot be mapped.
  // Any earlier mapping is released first, so after a failure the resource
  // is closed: Size() 0, reads and seeks find nothing.
  bool Open(const std::string& path, bool writable, void* extra) override;
  // A whence other than 0, 1, 2 leaves the position and succeeds.
  bool Seek(int whence, int64_t offset) override;
  int64_t Tell() const override { return cursor_ - start_; }
  const char* Data() const override { return cursor_; }
  bool IsMemoryResource() const override { return true; }
  bool Eof() const override { return start_ == nullptr || Tell() >= size_; }
  bool Flush() override { return true; }
  void Rewind() override { cursor_ = start_; }
  int64_t Read(void* buffer, int64_t element_size, int64_t count) override;
  int GetChar() override;
  // Moves back one byte; the mapped byte is not changed.
  int UngetChar(int c) override;
  char* GetLine(char* buffer, int size) override;
  int64_t WriteRaw(const void*, int64_t, int64_t) override { return 0; }

  // Makes this resource unmap the existing mapping when destroyed.
  void TakeOwnershipOfMapping() { owns_mapping_ = true; }

 private:
  // Releases the mapping (when owned) and forgets the file.
  void Close();

  const char* start_ = nullptr;
  const char* cursor_ = nullptr;
  int64_t size_ = 0;
  bool owns_mapping_ = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
