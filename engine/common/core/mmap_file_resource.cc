#include "engine/common/core/mmap_file_resource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// Seek distances are reported as "%d"; larger ones show as INT_MAX.
int AsReportedDistance(int64_t distance) {
  return distance > INT_MAX ? INT_MAX : static_cast<int>(distance);
}

}  // namespace

std::unique_ptr<MmapFileResource> MmapFileResource::OpenFile(
    const std::string& path, bool writable) {
  auto resource = std::make_unique<MmapFileResource>();
  if (!resource->Open(path, writable, nullptr)) {
    LYRRA_LOG_ERROR("Failed to open \"%s\" for reading", path.c_str());
    return nullptr;
  }
  return resource;
}

MmapFileResource::~MmapFileResource() { Close(); }

void MmapFileResource::Close() {
  if (start_ != nullptr && owns_mapping_) {
    munmap(const_cast<char*>(start_), size_);
  }
  start_ = nullptr;
  cursor_ = nullptr;
  size_ = 0;
  owns_mapping_ = false;
}

std::unique_ptr<FileResource> MmapFileResource::Clone() const {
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
  void* mapping = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  const bool closed = close(fd) == 0;
  if (mapping == MAP_FAILED || !closed) {
    if (mapping != MAP_FAILED) munmap(mapping, size);
    LYRRA_LOG_ERROR("Can't mmap file \"%s\"", path.c_str());
    return false;
  }
  size_ = size;
  start_ = static_cast<const char*>(mapping);
  cursor_ = start_;
  owns_mapping_ = true;
  set_name(path);
  return true;
}

bool MmapFileResource::Seek(int whence, int64_t offset) {
  const int64_t position = Tell();
  int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = position; break;
    case 2: base = size_; break;
    default: return true;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) {
    target = offset > 0 ? INT64_MAX : INT64_MIN;
  }
  if (target > size_) {
    LYRRA_LOG_ERROR("Attempt to seek beyond buffer end (by %d bytes)!",
                    AsReportedDistance(target - size_));
    return false;
  }
  if (target < 0) {
    // INT64_MIN is the one value whose negation overflows.
    const int64_t before = target == INT64_MIN ? INT64_MAX : -target;
    LYRRA_LOG_ERROR("Attempt to seek before buffer start (by %d bytes)!",
                    AsReportedDistance(before));
    return false;
  }
  cursor_ = start_ + target;
  return true;
}

int64_t MmapFileResource::Read(void* buffer, int64_t element_size,
                               int64_t count) {
  if (count <= 0 || element_size <= 0) return 0;
  const int64_t position = Tell();
  // Counted in elements, so element_size * count cannot overflow.
  const int64_t available = (size_ - position) / element_size;
  if (count <= available) {
    memcpy(buffer, cursor_, element_size * count);
    cursor_ += element_size * count;
    return count;
  }
  LYRRA_LOG_WARNING("Attempt to read over buffer boundary, truncating read");
  if (available > 0) {
    memcpy(buffer, cursor_, element_size * available);
    cursor_ += element_size * available;
    return available;
  }
  LYRRA_LOG_ERROR(
      "Attempt to read beyond buffer, length = %lld, cur_pos_ = %lld, "
      "sizeof_element = %lld, count = %lld",
      static_cast<long long>(size_), static_cast<long long>(position),
      static_cast<long long>(element_size), static_cast<long long>(count));
  return 0;
}

int MmapFileResource::GetChar() {
  if (Tell() >= size_) return -1;
  return static_cast<unsigned char>(*cursor_++);
}

int MmapFileResource::UngetChar(int c) {
  if (Tell() > 0) --cursor_;
  return c;
}

char* MmapFileResource::GetLine(char* buffer, int size) {
  if (Tell() >= size_ || size < 1) return nullptr;
  int length = 0;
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
