// SimpleFileResource: a FileResource over a C stdio stream.
//
// Every operation is the matching stdio call, so seeks, Eof() and reads past
// the end behave as stdio does. It is the kind the engine writes files with,
// and a plain reader for files read once from start to end. Data() is null.

#ifndef ENGINE_COMMON_CORE_SIMPLE_FILE_RESOURCE_H_
#define ENGINE_COMMON_CORE_SIMPLE_FILE_RESOURCE_H_

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class SimpleFileResource : public FileResource {
 public:
  // Opens `path` for writing ("wb") or reading ("rb"); null, with an error
  // logged, when it cannot be opened.
  static std::unique_ptr<SimpleFileResource> OpenFile(const std::string& path,
                                                      bool writable);

  SimpleFileResource() = default;
  ~SimpleFileResource() override;

  // A new stream on the same path, opened for reading at the start.
  std::unique_ptr<FileResource> Clone() const override;
  // Measured by seeking to the end and back.
  int64_t Size() override;
  bool Open(const std::string& path, bool writable, void* extra) override;
  // No bounds test; any whence other than 0, 1, 2 fails.
  bool Seek(int whence, int64_t offset) override;
  // -1 when the stream cannot tell.
  int64_t Tell() const override;
  const char* Data() const override { return nullptr; }
  bool IsMemoryResource() const override { return false; }
  // Set only after a read has met the end.
  bool Eof() const override;
  bool Flush() override;
  void Rewind() override;
  int64_t Read(void* buffer, int64_t element_size, int64_t count) override;
  int GetChar() override;
  // Pushes c back onto the stream; returns c, or -1 when it cannot.
  int UngetChar(int c) override;
  char* GetLine(char* buffer, int size) override;
  int64_t WriteRaw(const void* data, int64_t element_size,
                   int64_t count) override;

 private:
  FILE* stream_ = nullptr;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_SIMPLE_FILE_RESOURCE_H_
