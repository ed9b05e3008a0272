/*
 * Keeps a process-wide list of named byte buffers and reads them through the FileResource
 * interface without copying them. RegisterMemoryFile appends entries; Open scans the list front to
 * back and points start_ and cursor_ at the first entry with the name, after which every read is
 * pointer arithmetic within start_ to start_ + size_. Clone copies those pointers, so clones share
 * the same bytes. An unknown name ends the process after listing every registered name.
 */
#include "plugin/memory_file/capsa_memory_file_resource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

namespace {

struct MemoryFile {
  std::string name;
  const char* data;
  int64_t size;
};

// Grows as needed: a fixed table of 24 would overflow on the 25th file.
std::vector<MemoryFile>& Registry() {
  // Allocated and never freed, so entries stay readable during static destruction.
  static std::vector<MemoryFile>* registry = new std::vector<MemoryFile>;
  return *registry;
}

}  // namespace

void RegisterMemoryFile(const std::string& name, const char* data,
                        int64_t size) {
  Registry().push_back({name, data, size});
}

int MemoryFileCount() { return static_cast<int>(Registry().size()); }

std::unique_ptr<FileResource> CapsaMemoryFileResource::Clone() const {
  auto clone = std::make_unique<CapsaMemoryFileResource>();
  clone->start_ = start_;
  clone->cursor_ = cursor_;
  clone->size_ = size_;
  return clone;
}

bool CapsaMemoryFileResource::Open(const std::string& name, bool writable,
                                   void* /*extra*/) {
  // Writing is refused before the name is looked up, so this returns false without exiting even
  // for an unknown name.
  if (writable) return false;
  for (const MemoryFile& file : Registry()) {
    if (file.name == name) {
      start_ = cursor_ = file.data;
      size_ = file.size;
      set_name(name);
      return true;
    }
  }
  std::printf("File not found: %s\n", name.c_str());
  std::printf("Files loaded:\n");
  for (const MemoryFile& file : Registry()) {
    std::printf("  %s\n", file.name.c_str());
  }
  std::fflush(stdout);
  // A missing data file is fatal; exit with a failure status, not 0.
  std::exit(1);
}

bool CapsaMemoryFileResource::Seek(int whence, int64_t offset) {
  int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = Tell(); break;
    case 2: base = size_; break;
    default: return true;
  }
  int64_t target;
  // An overflowing sum is clamped toward the side the offset points to; e.g. whence 1 with
  // INT64_MAX from position 5 overflows and lands at size_.
  if (__builtin_add_overflow(base, offset, &target)) {
    target = offset < 0 ? 0 : size_;
  }
  // Clamped at both ends: a negative offset must not move before the buffer.
  cursor_ = start_ + std::min(std::max<int64_t>(target, 0), size_);
  return true;
}

int64_t CapsaMemoryFileResource::Read(void* buffer, int64_t element_size,
                                      int64_t count) {
  if (element_size <= 0 || count <= 0) return 0;
  const int64_t remaining = size_ - Tell();
  // Counts whole elements only; e.g. 10 bytes left with element size 4 reads 2 elements and leaves
  // 2 bytes.
  const int64_t n = std::min(count, remaining / element_size);
  if (n < 1) {
    LYRRA_LOG_ERROR("Attempt to read beyond buffer, going anyway");
    return 0;
  }
  std::memcpy(buffer, cursor_, n * element_size);
  cursor_ += n * element_size;
  return n;
}

int CapsaMemoryFileResource::GetChar() {
  if (start_ == nullptr || Tell() >= size_) return -1;
  // Cast through unsigned char so a byte above 127 is never confused with the -1 end marker.
  return static_cast<unsigned char>(*cursor_++);
}

int CapsaMemoryFileResource::UngetChar(int c) {
  // Never before the start of the buffer.
  if (cursor_ != nullptr && cursor_ > start_) --cursor_;
  return c;
}

char* CapsaMemoryFileResource::GetLine(char* buffer, int size) {
  // At the end this returns null and leaves buffer untouched.
  if (start_ == nullptr || Tell() >= size_ || size < 1) return nullptr;
  int length = 0;
  // Stops after a newline, which is kept, or after size - 1 bytes so the terminator fits; e.g.
  // size 5 on "line one" yields "line".
  while (length < size - 1 && Tell() < size_) {
    const char c = *cursor_++;
    buffer[length++] = c;
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return buffer;
}

std::unique_ptr<CapsaMemoryFileResource> OpenMemoryFile(
    const std::string& name, bool writable) {
  auto resource = std::make_unique<CapsaMemoryFileResource>();
  // Open's result is not checked; a writable request yields an unopened resource that reads as at
  // its end.
  resource->Open(name, writable, nullptr);
  return resource;
}

}  // namespace lyrra
}  // namespace speech
