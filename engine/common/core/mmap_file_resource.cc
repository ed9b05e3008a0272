/*
 * Maps a whole file read-only with mmap, so the reads inherited from the memory buffer resource
 * work straight on the file's pages. Open releases any current mapping, takes the size from stat,
 * maps the file and closes the descriptor. Close unmaps only when owns_mapping_ is set, then
 * resets the buffer fields. Clone maps the same path again by its stored name.
 */
#include "engine/common/core/mmap_file_resource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

std::unique_ptr<MmapFileResource> MmapFileResource::OpenFile(
    const std::string& path, bool writable) {
  auto resource = std::make_unique<MmapFileResource>();
  // OpenFile logs its own error on top of any error Open logged.
  if (!resource->Open(path, writable, nullptr)) {
    LYRRA_LOG_ERROR("Failed to open \"%s\" for reading", path.c_str());
    return nullptr;
  }
  return resource;
}

MmapFileResource::~MmapFileResource() { Close(); }

void MmapFileResource::Close() {
  // A mapping this resource does not own is left for its owner to release.
  if (start_ != nullptr && owns_mapping_) {
    munmap(const_cast<char*>(start_), size_);
  }
  start_ = nullptr;
  cursor_ = nullptr;
  size_ = 0;
  owns_mapping_ = false;
}

std::unique_ptr<FileResource> MmapFileResource::Clone() const {
  // The file is reopened by its stored name, so the clone maps the file as it is at that moment.
  return OpenFile(GetName(), false);
}

bool MmapFileResource::Open(const std::string& path, bool writable,
                            void* /*extra*/) {
  // Whatever happens next, the old file is gone: a failed Open leaves a
  // closed resource (size 0, nothing to read), never the old size without
  // its mapping.
  Close();
  if (writable) return false;
  LYRRA_LOG_INFO("Mem-mapping %s ...", path.c_str());
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    LYRRA_LOG_ERROR("Can't find file \"%s\"", path.c_str());
    return false;
  }
  const int64_t size = status.st_size;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    LYRRA_LOG_ERROR("Can't open file \"%s\"", path.c_str());
    return false;
  }
  // A POSIX mapping stays valid after its descriptor is closed, so the descriptor is closed right
  // away.
  void* mapping = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  const bool closed = close(fd) == 0;
  // A failed close counts as a failure too, and the mapping is removed first so it does not
  // outlive the error.
  if (mapping == MAP_FAILED || !closed) {
    if (mapping != MAP_FAILED) munmap(mapping, size);
    LYRRA_LOG_ERROR("Can't mmap file \"%s\"", path.c_str());
    return false;
  }
  // The fields are set only after every step has succeeded.
  size_ = size;
  start_ = static_cast<const char*>(mapping);
  cursor_ = start_;
  owns_mapping_ = true;
  set_name(path);
  return true;
}

char* MmapFileResource::GetLine(char* buffer, int size) {
  // Returns null at the end or when there is no room even for the terminator. A size of 1 returns
  // the buffer holding an empty string.
  if (Tell() >= size_ || size < 1) return nullptr;
  int length = 0;
  // Stops after a newline, which is kept, or once size - 1 bytes are stored.
  while (length < size - 1) {
    const int c = GetChar();
    if (c == -1) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return buffer;
}

}  // namespace lyrra
}  // namespace speech
