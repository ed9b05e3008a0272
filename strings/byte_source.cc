/*
 * Copies a fixed byte count out of a ByteSource one peeked run at a time. Each run is clamped to
 * Available(), and exactly the bytes copied are skipped. An empty run ends the copy with false.
 */
#include "strings/byte_source.h"

#include <algorithm>
#include <cstring>

bool CopyFromByteSource(ByteSource* source, char* dest, size_t n) {
  while (n > 0) {
    const size_t available = source->Available();
    const StringPiece run = source->Peek().substr(
        0, static_cast<StringPiece::size_type>(
               std::min<size_t>(available, StringPiece::npos)));
    if (run.empty()) return false;
    const size_t count = std::min(n, static_cast<size_t>(run.size()));
    memcpy(dest, run.data(), count);
    source->Skip(count);
    dest += count;
    n -= count;
  }
  return true;
}
