/*
 * Loads a checked header, a record count and that many fixed 256-byte name records into one
 * buffer, then answers lookups by position or by name over it. Both lookups read count_ and
 * entries_, and both fail (-1 or "") while entries_ is null. That is the state after any failed
 * Read, even when count_ was already updated.
 */
#include "engine/unit_selection/audio/collection_resource_index.h"

#include <cstring>
#include <utility>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

bool CollectionResourceIndex::Read(FileResource* file) {
  // Dropped first so every failing path below leaves the lookups empty.
  entries_.reset();
  if (file == nullptr) return false;
  file->Rewind();
  uint64_t header;
  if (ReadValues64(file, &header, 1, false) != 1) {
    LYRRA_LOG_ERROR("CollectionResourceIndex: Failed to read file header");
    return false;
  }
  // Stored before any check, so a refused file still changes version().
  version_ = static_cast<int>((header >> 24) & 0xFF);
  if ((header >> 32) != kMagic) {
    LYRRA_LOG_ERROR(
        "Invalid CollectionResourceIndex file, magic number "
        "mismatch");
    return false;
  }
  if (version_ != 1) {
    LYRRA_LOG_ERROR(
        "Invalid CollectionResourceIndex file: expected "
        "VERSION_1 index data");
    return false;
  }
  uint32_t count;
  if (ReadValues32(file, &count, 1, false) != 1) {
    LYRRA_LOG_ERROR("CollectionResourceIndex: Failed to read index count");
    return false;
  }
  count_ = count;
  // The count is untrusted: its entries must be in the file before anything
  // is allocated for them (the 64-bit product cannot overflow).
  const uint64_t bytes = static_cast<uint64_t>(count) * kEntryBytes;
  // With count 0xFFFFFFFF the records need about 1.1 TB, so nothing is allocated unless the file
  // really holds them.
  const int64_t left = file->Size() - file->Tell();
  if (left < 0 || bytes > static_cast<uint64_t>(left)) {
    LYRRA_LOG_ERROR("CollectionResourceIndex: Failed to read index data");
    return false;
  }
  std::unique_ptr<char[]> entries(new char[bytes]);
  if (file->Read(entries.get(), 1, bytes) != static_cast<int64_t>(bytes)) {
    LYRRA_LOG_ERROR("CollectionResourceIndex: Failed to read index data");
    return false;
  }
  entries_ = std::move(entries);
  return true;
}

int CollectionResourceIndex::FindEntry(const std::string& name) const {
  if (entries_ == nullptr) return -1;
  for (uint32_t i = 0; i < count_; ++i) {
    // At most 256 bytes are compared. A longer name therefore matches a record that fills all 256
    // bytes with its prefix, and the lowest matching index wins.
    if (std::strncmp(name.c_str(), Entry(i), kEntryBytes) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string CollectionResourceIndex::GetEntryName(uint32_t index) const {
  if (entries_ == nullptr || index >= count_) return "";
  // strnlen caps the name at 256 bytes because a full record has no NUL.
  return std::string(Entry(index), strnlen(Entry(index), kEntryBytes));
}

}  // namespace lyrra
}  // namespace speech
