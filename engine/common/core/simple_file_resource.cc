/*
 * Wraps one C stdio FILE* so the FileResource interface reads, writes, seeks and tells through
 * stdio. OpenFile builds an empty resource and calls Open, which installs a new stream and records
 * the path and mode. Clone uses that recorded path to open a separate reading stream. The read,
 * write and seek calls check the stream pointer first, so a resource that was never opened answers
 * with 0, -1, null or false, or does nothing.
 */
#include "engine/common/core/simple_file_resource.h"

#include <sys/types.h>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

std::unique_ptr<SimpleFileResource> SimpleFileResource::OpenFile(
    const std::string& path, bool writable) {
  auto resource = std::make_unique<SimpleFileResource>();
  if (!resource->Open(path, writable, nullptr)) {
    LYRRA_LOG_ERROR("Failed to open \"%s\" for %s", path.c_str(),
                    writable ? "writing" : "reading");
    return nullptr;
  }
  return resource;
}

// fclose also flushes any bytes still buffered for a writing stream.
SimpleFileResource::~SimpleFileResource() {
  if (stream_ != nullptr) fclose(stream_);
  stream_ = nullptr;
}

// The clone sees only bytes that have already reached the file, so a writing resource must Flush
// first for the clone to read what it wrote.
std::unique_ptr<FileResource> SimpleFileResource::Clone() const {
  return OpenFile(GetName(), false);
}

int64_t SimpleFileResource::Size() {
  const int64_t position = Tell();
  // Whence 2 maps to SEEK_END, and the restore uses whence 0, so the caller keeps its place: at
  // offset 3 of a 13-byte file, Size returns 13 and Tell is still 3.
  Seek(2, 0);
  const int64_t size = Tell();
  Seek(0, position);
  return size;
}

bool SimpleFileResource::Open(const std::string& path, bool writable,
                              void* /*extra*/) {
  FILE* stream = fopen(path.c_str(), writable ? "wb" : "rb");
  if (stream == nullptr) {
    LYRRA_LOG_ERROR("Failed to fopen path \"%s\"", path.c_str());
    return false;
  }
  // The old stream is closed only after the new one has opened, so a failed Open leaves the
  // previous stream, name and mode untouched.
  if (stream_ != nullptr) fclose(stream_);
  stream_ = stream;
  set_name(path);
  set_writable(writable);
  return true;
}

bool SimpleFileResource::Seek(int whence, int64_t offset) {
  if (stream_ == nullptr) return false;
  int stdio_whence;
  switch (whence) {
    case 0: stdio_whence = SEEK_SET; break;
    case 1: stdio_whence = SEEK_CUR; break;
    case 2: stdio_whence = SEEK_END; break;
    default: return false;
  }
  return fseeko(stream_, static_cast<off_t>(offset), stdio_whence) == 0;
}

int64_t SimpleFileResource::Tell() const {
  if (stream_ == nullptr) return -1;
  return ftello(stream_);
}

bool SimpleFileResource::Eof() const {
  return stream_ == nullptr || feof(stream_) != 0;
}

bool SimpleFileResource::Flush() {
  return stream_ != nullptr && fflush(stream_) == 0;
}

void SimpleFileResource::Rewind() {
  if (stream_ != nullptr) rewind(stream_);
}

int64_t SimpleFileResource::Read(void* buffer, int64_t element_size,
                                 int64_t count) {
  if (stream_ == nullptr || element_size <= 0 || count <= 0) return 0;
  return fread(buffer, static_cast<size_t>(element_size),
               static_cast<size_t>(count), stream_);
}

int SimpleFileResource::GetChar() {
  if (stream_ == nullptr) return -1;
  return fgetc(stream_);
}

int SimpleFileResource::UngetChar(int c) {
  if (stream_ == nullptr) return -1;
  return ungetc(c, stream_);
}

char* SimpleFileResource::GetLine(char* buffer, int size) {
  if (stream_ == nullptr) return nullptr;
  return fgets(buffer, size, stream_);
}

int64_t SimpleFileResource::WriteRaw(const void* data, int64_t element_size,
                                     int64_t count) {
  if (stream_ == nullptr || element_size <= 0 || count <= 0) return 0;
  return fwrite(data, static_cast<size_t>(element_size),
                static_cast<size_t>(count), stream_);
}

}  // namespace lyrra
}  // namespace speech
