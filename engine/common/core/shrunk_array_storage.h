// ShrunkArrayStorage: one compressed integer array (a ShrunkArray's 16-byte
// decode key and its 64-bit words) as stored in engine data files.
//
// Record layout, little-endian, no padding:
//   dk0 (8 bytes), dk1 (8 bytes), W (4 bytes), then W words of 8 bytes.
//
// Filling and reading:
//
//   storage.Clear();
//   std::vector<uint64_t> words;
//   ShrunkArray::Build(values, count, 3, storage.mutable_decode_key(),
//                      &words);
//   storage.SetWords(words);
//   ...
//   reader->Init(storage.words(), storage.decode_key());
//
// Loading from a memory resource points into the resource's bytes (which
// must then outlive the storage) instead of copying them; the words may lie
// at any address. The number of values is not stored: whoever reads a
// loaded array from an untrusted file checks it against that number with
// ShrunkArray::IsValid.

#ifndef ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_H_
#define ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class ShrunkArrayStorage {
 public:
  ShrunkArrayStorage() = default;
  ShrunkArrayStorage(const ShrunkArrayStorage&) = delete;
  ShrunkArrayStorage& operator=(const ShrunkArrayStorage&) = delete;

  // Bytes of the stored record: 20 + 8 per word.
  int64_t ByteSize() const { return 20 + 8 * int64_t{word_count_}; }

  // An empty array: no words (owned words are freed) and a zero key.
  void Clear();

  // Writes the record at the resource's position. False, with an error
  // logged, when a part could not be written.
  bool Save(FileResource* file) const;

  // Reads a record from the resource's position and leaves the position
  // right after it. False, with one error logged and the storage empty
  // (Clear), when the record is cut short or its key does not fit its words.
  bool Load(FileResource* file);

  // The decode key (dk0, dk1) for ShrunkArray readers.
  const uint64_t* decode_key() const { return key_; }
  uint64_t* mutable_decode_key() { return key_; }

  // Takes an owned copy of built words in place of the words held; the key
  // stays.
  void SetWords(const std::vector<uint64_t>& words);

  // The words, possibly unaligned: hand them to a ShrunkArray reader.
  const void* words() const { return words_; }
  uint32_t word_count() const { return word_count_; }

 private:
  uint64_t key_[2] = {0, 0};
  uint32_t word_count_ = 0;
  // Null, owned_.get(), or borrowed bytes of a memory resource.
  const void* words_ = nullptr;
  std::unique_ptr<uint64_t[]> owned_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_H_
