// A read-only FileResource over a copy of a string, for tests of loaders
// that read memory resources in place.
//
// It behaves like the engine's memory kinds: IsMemoryResource() is true,
// Data() points into the contents, seeks outside 0..Size() fail, Eof() is
// true once the position reaches the size, reads past the end copy the
// whole elements that remain, and nothing can be written.

#ifndef ENGINE_COMMON_CORE_TESTING_MEMORY_FILE_RESOURCE_H_
#define ENGINE_COMMON_CORE_TESTING_MEMORY_FILE_RESOURCE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class MemoryFileResource : public FileResource {
 public:
  explicit MemoryFileResource(std::string contents,
                              const std::string& name = "memory");

  std::unique_ptr<FileResource> Clone() const override;
  int64_t Size() override { return contents_.size(); }
  // Only renames the resource; false for writing.
  bool Open(const std::string& name, bool writable, void* extra) override;
  bool Seek(int whence, int64_t offset) override;
  int64_t Tell() const override { return position_; }
  const char* Data() const override { return contents_.data() + position_; }
  bool IsMemoryResource() const override { return true; }
  bool Eof() const override { return Remaining() <= 0; }
  bool Flush() override { return true; }
  void Rewind() override { position_ = 0; }
  int64_t Read(void* buffer, int64_t element_size, int64_t count) override;
  int GetChar() override;
  int UngetChar(int c) override;
  char* GetLine(char* buffer, int size) override;
  int64_t WriteRaw(const void*, int64_t, int64_t) override { return 0; }

 private:
  int64_t Remaining() const { return contents_.size() - position_; }

  const std::string contents_;
  int64_t position_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TESTING_MEMORY_FILE_RESOURCE_H_
