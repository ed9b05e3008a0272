/*
 * Implements ShrunkArrayStorage. Clear resets the key and count and frees owned words, SetWords
 * copies built words into owned memory, Save writes key, count and words, and Load reads that
 * record back. Load clears first and again on every failure, so a failed load leaves an empty
 * array. Before pointing into a memory resource or allocating a copy, it checks the word count
 * against the bytes left. ShrunkArray::IsValid then checks the key against the words.
 */
#include "engine/common/core/shrunk_array_storage.h"

#include <string>

#include "engine/common/core/logger.h"
#include "util/bits/shrunk_array.h"

namespace speech {
namespace lyrra {

void ShrunkArrayStorage::Clear() {
  // Only owned words are freed and unlinked. A borrowed words_ pointer stays as it is, with a
  // count of 0.
  key_[0] = key_[1] = 0;
  word_count_ = 0;
  if (owned_ != nullptr) {
    owned_.reset();
    words_ = nullptr;
  }
}

void ShrunkArrayStorage::SetWords(const std::vector<uint64_t>& words) {
  // owned_ takes over the array that CopyWords returns; the key is left untouched.
  owned_.reset(ShrunkArray::CopyWords(words));
  words_ = owned_.get();
  word_count_ = words.size();
}

bool ShrunkArrayStorage::Save(FileResource* file) const {
  // Key words and data words go out as raw 8-byte values, the count as 4.
  if (file->Write(key_, 8, 2) != 2) {
    LYRRA_LOG_ERROR("Failed to write key!");
    return false;
  }
  if (file->Write(&word_count_, 4, 1) != 1) {
    LYRRA_LOG_ERROR("Failed to write size of values container");
    return false;
  }
  // Zero words skip the write, so an empty record is 20 bytes.
  if (word_count_ != 0 && file->Write(words_, 8, word_count_) != word_count_) {
    LYRRA_LOG_ERROR("Failed to write compressed values");
    return false;
  }
  return true;
}

bool ShrunkArrayStorage::Load(FileResource* file) {
  // Frees any copy left by an earlier load before anything is read.
  Clear();
  // Whoever points a reader at a storage whose load failed gets the empty
  // array, never the damaged key read so far.
  if (ReadValues64(file, key_, 2, false) != 2) {
    LYRRA_LOG_ERROR("Failed to read decode key!");
    Clear();
    return false;
  }
  uint32_t count;
  if (ReadValues32(file, &count, 1, false) != 1) {
    LYRRA_LOG_ERROR("Failed to read size of container");
    Clear();
    return false;
  }
  // A damaged count must not make us point or allocate past the file.
  const int64_t position = file->Tell();
  // position < 0 covers a failing Tell. The product is taken in 64 bits, so 0xFFFFFFFF words
  // (about 34 GB) are compared without overflow and refused before any allocation.
  if (position < 0 || file->Size() - position < 8 * int64_t{count}) {
    LYRRA_LOG_ERROR("Failed to read values!");
    Clear();
    return false;
  }
  if (count != 0) {
    if (file->IsMemoryResource()) {
      // Data() gives the bytes at the current position. words_ borrows them at whatever alignment
      // they have, and the seek moves past them.
      words_ = file->Data();
      file->Seek(1, 8 * int64_t{count});
    } else {
      // Other resources get an owned copy, read as count 64-bit values.
      owned_.reset(new uint64_t[count]);
      words_ = owned_.get();
      if (ReadValues64(file, owned_.get(), count, false) != count) {
        LYRRA_LOG_ERROR("Failed to read values!");
        Clear();
        return false;
      }
    }
  }
  // Set only once the words are in place, because IsValid takes both.
  word_count_ = count;
  std::string error;
  if (!ShrunkArray::IsValid(words_, word_count_, key_, 0, &error)) {
    LYRRA_LOG_ERROR("Damaged decode key: %s", error.c_str());
    Clear();
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
