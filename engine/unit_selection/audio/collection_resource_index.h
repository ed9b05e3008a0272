// CollectionResourceIndex: the names of a unit-selection voice's audio
// files, addressed by position (a unit's file-name id) or found by name.
//
// The file (little-endian): a 64-bit header word whose byte 3 is the
// version (1) and whose top 32 bits are the magic 0x45DA99E0, an unsigned
// 32-bit count N, then N records of 256 bytes, each a NUL-terminated name.

#ifndef ENGINE_UNIT_SELECTION_AUDIO_COLLECTION_RESOURCE_INDEX_H_
#define ENGINE_UNIT_SELECTION_AUDIO_COLLECTION_RESOURCE_INDEX_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class CollectionResourceIndex {
 public:
  static constexpr uint32_t kMagic = 0x45DA99E0;
  static constexpr int kEntryBytes = 256;

  CollectionResourceIndex() = default;
  CollectionResourceIndex(const CollectionResourceIndex&) = delete;
  CollectionResourceIndex& operator=(const CollectionResourceIndex&) = delete;
  virtual ~CollectionResourceIndex() = default;

  // Loads the index from the start of the file; the entries held before are
  // dropped first. False for a null file (not logged) and, with one logged
  // error, for a bad header or entries the file does not hold. The version
  // byte is kept once read; a count read is kept even when its entries are
  // refused, and the lookups then find nothing.
  bool Read(FileResource* file);

  // The first entry whose name equals `name` over at most 256 bytes; -1
  // when none does.
  virtual int FindEntry(const std::string& name) const;
  // The entry's name; "" for an index not below the entries held.
  virtual std::string GetEntryName(uint32_t index) const;

  uint32_t count() const { return count_; }
  int version() const { return version_; }

 private:
  const char* Entry(uint32_t index) const {
    return entries_.get() + static_cast<size_t>(index) * kEntryBytes;
  }

  uint32_t count_ = 0;
  std::unique_ptr<char[]> entries_;
  int version_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_AUDIO_COLLECTION_RESOURCE_INDEX_H_
