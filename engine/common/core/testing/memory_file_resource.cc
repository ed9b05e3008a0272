/*
 * Serves reads, seeks and line reads from a const string by moving a single position index;
 * Data(), Tell() and Eof() all follow that index.
 */
#include "engine/common/core/testing/memory_file_resource.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace speech {
namespace lyrra {

MemoryFileResource::MemoryFileResource(std::string contents,
                                       const std::string& name)
    : contents_(std::move(contents)) {
  set_name(name);
}

std::unique_ptr<FileResource> MemoryFileResource::Clone() const {
  return std::make_unique<MemoryFileResource>(contents_, GetName());
}

bool MemoryFileResource::Open(const std::string& name, bool writable,
                              void* /*extra*/) {
  if (writable) return false;
  set_name(name);
  return true;
}

bool MemoryFileResource::Seek(int whence, int64_t offset) {
  int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = contents_.size(); break;
    default: return true;
  }
  int64_t target;
  // The sum is checked for overflow before the range test, and seeking to exactly Size() is
  // allowed. For example, with size 10, whence 2 and offset -3 land on 7.
  if (__builtin_add_overflow(base, offset, &target) || target < 0 ||
      target > static_cast<int64_t>(contents_.size())) {
    return false;
  }
  position_ = target;
  return true;
}

int64_t MemoryFileResource::Read(void* buffer, int64_t element_size,
                                 int64_t count) {
  if (element_size <= 0 || count <= 0) return 0;
  // Only whole elements are copied. With 10 bytes left and element_size 4, n is 2: 8 bytes move
  // and the last 2 stay for a later read.
  const int64_t n = std::min(count, Remaining() / element_size);
  memcpy(buffer, Data(), n * element_size);
  position_ += n * element_size;
  return n;
}

int MemoryFileResource::GetChar() {
  if (Remaining() <= 0) return -1;
  return static_cast<unsigned char>(contents_[position_++]);
}

int MemoryFileResource::UngetChar(int c) {
  if (position_ > 0) --position_;
  return c;
}

char* MemoryFileResource::GetLine(char* buffer, int size) {
  if (Remaining() <= 0 || size < 1) return nullptr;
  int length = 0;
  // Stops after a '\n' or after size-1 bytes, leaving room for the terminator. With size 1 it
  // returns an empty string without moving.
  while (length < size - 1 && Remaining() > 0) {
    const char c = contents_[position_++];
    buffer[length++] = c;
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return buffer;
}

}  // namespace lyrra
}  // namespace speech
