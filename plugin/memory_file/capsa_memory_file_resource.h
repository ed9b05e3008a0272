// In-memory data files of the browser build.
//
// The engine never touches a real file in the browser: every data file it
// opens is a byte buffer that the data-file loader filled and the plug-in
// registered by name with RegisterMemoryFile. CapsaMemoryFileResource is
// the FileResource kind over such a buffer; it reads the bytes in place and
// never writes or releases them.
//
// The registry is process-wide and only grows. It is filled on the main
// thread before the engine is created and read by Open on any thread
// afterwards, so it takes no lock.

#ifndef PLUGIN_MEMORY_FILE_CAPSA_MEMORY_FILE_RESOURCE_H_
#define PLUGIN_MEMORY_FILE_CAPSA_MEMORY_FILE_RESOURCE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

// Registers `size` bytes at `data` under `name`; the name is copied, the
// bytes must outlive every resource opened on them. A name registered twice
// opens its first entry.
void RegisterMemoryFile(const std::string& name, const char* data,
                        int64_t size);

// The number of registered files.
int MemoryFileCount();

class CapsaMemoryFileResource : public FileResource {
 public:
  CapsaMemoryFileResource() = default;

  // Same bytes and position, no name.
  std::unique_ptr<FileResource> Clone() const override;
  int64_t Size() override { return size_; }
  // False for writing. A name that is not registered prints the name and
  // every registered one on standard output and ends the process.
  bool Open(const std::string& name, bool writable, void* extra) override;
  // Moves the position and clamps it to 0..Size(); an unknown `whence`
  // leaves it. Always true.
  bool Seek(int whence, int64_t offset) override;
  int64_t Tell() const override { return cursor_ - start_; }
  const char* Data() const override { return cursor_; }
  bool IsMemoryResource() const override { return true; }
  bool Eof() const override { return start_ == nullptr || Tell() >= size_; }
  bool Flush() override { return true; }
  void Rewind() override { cursor_ = start_; }
  // Whole elements only; a read that finds not one whole element logs an
  // error and returns 0.
  int64_t Read(void* buffer, int64_t element_size, int64_t count) override;
  int GetChar() override;
  // Steps back one byte, never before the start; the buffer is not written.
  int UngetChar(int c) override;
  char* GetLine(char* buffer, int size) override;
  int64_t WriteRaw(const void*, int64_t, int64_t) override { return 0; }

 private:
  const char* start_ = nullptr;
  const char* cursor_ = nullptr;
  int64_t size_ = 0;
};

// A new resource opened on `name` (see Open); returned whatever Open gave.
std::unique_ptr<CapsaMemoryFileResource> OpenMemoryFile(
    const std::string& name, bool writable);

}  // namespace lyrra
}  // namespace speech

#endif  // PLUGIN_MEMORY_FILE_CAPSA_MEMORY_FILE_RESOURCE_H_
