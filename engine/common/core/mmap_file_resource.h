// MmapFileResource: a read-only FileResource that maps a whole file into
// memory and serves every read from the mapping.
//
// It is a memory resource: Data() points straight into the file's bytes, so
// tables can be used in place without copying. Seeks and reads are those of
// MemoryBufferResource.

#ifndef ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
#define ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/memory_buffer_resource.h"

namespace speech {
namespace lyrra {

class MmapFileResource : public MemoryBufferResource {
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
  // Fails without a message when `writable`. An empty file cannot be mapped.
  // Any earlier mapping is released first, so after a failure the resource
  // is closed: Size() 0, reads and seeks find nothing.
  bool Open(const std::string& path, bool writable, void* extra) override;
  char* GetLine(char* buffer, int size) override;

  // Makes this resource unmap the existing mapping when destroyed.
  void TakeOwnershipOfMapping() { owns_mapping_ = true; }

 private:
  // Releases the mapping (when owned) and forgets the file.
  void Close();

  bool owns_mapping_ = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
