/*
 * Keys collect in a pending list until Build compiles them into a trie, and size_ records the byte
 * length of that trie's image for SerializedSize and Save. Load reads a length and checks it, plus
 * its padding, against the bytes the file has left. It then maps the image in place for memory
 * resources or copies it out of other resources. Every query answers false when no trie is held;
 * pending keys matter only to Build and NumKeys.
 */
#include "engine/common/core/marisa_dictionary.h"

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

void MarisaDictionary::DropTrie() {
  trie_.reset();
  size_ = 0;
}

void MarisaDictionary::Clear() {
  DropTrie();
  pending_keys_.clear();
}

bool MarisaDictionary::Build(int flags) {
  // Returning before DropTrie keeps a loaded trie when no keys were added.
  if (pending_keys_.empty()) return true;
  // The old trie is dropped first, so a failed build leaves no trie rather than the old one.
  DropTrie();
  trie_ = TryMarisaBuild(pending_keys_, flags);
  if (trie_ == nullptr) {
    LYRRA_LOG_ERROR("Failed to build trie!");
    return false;
  }
  // The image is produced only to measure it, so that size_ matches what Save will write.
  std::string image;
  if (!TryMarisaWrite(*trie_, &image)) {
    LYRRA_LOG_ERROR("Failed to convert trie to buffer");
    DropTrie();
    return false;
  }
  size_ = image.size();
  return true;
}

size_t MarisaDictionary::NumKeys() const {
  // Before a build the pending count includes duplicates: six adds with one repeat give 6 here and
  // 5 after Build.
  return trie_ != nullptr ? MarisaTrieNumKeys(*trie_) : pending_keys_.size();
}

bool MarisaDictionary::Contains(const std::string& key) const {
  return trie_ != nullptr &&
         TryMarisaLookup(*trie_, key) != MarisaTrieNotFoundId();
}

bool MarisaDictionary::Lookup(const std::string& key, uint32_t* id) const {
  if (trie_ == nullptr) return false;
  *id = TryMarisaLookup(*trie_, key);
  return *id != MarisaTrieNotFoundId();
}

bool MarisaDictionary::ReverseLookup(uint32_t id, std::string* key) const {
  if (trie_ == nullptr) return false;
  *key = TryMarisaRestore(*trie_, id);
  // The empty key restores to an empty string, so it reports false just like an unknown id.
  return !key->empty();
}

bool MarisaDictionary::PredictiveSearch(const std::string& prefix,
                                        std::vector<std::string>* keys,
                                        std::vector<uint32_t>* ids) const {
  // Both lists are cleared before the trie check, so stale contents never survive a call.
  keys->clear();
  ids->clear();
  if (trie_ == nullptr) return false;
  return TryMarisaPredict(*trie_, prefix, ids, keys) != 0;
}

bool MarisaDictionary::FindLongest(const std::string& text,
                                   std::string* prefix) const {
  return trie_ != nullptr && TryMarisaFindLongest(*trie_, text, prefix);
}

bool MarisaDictionary::Save(FileResource* file) const {
  // Without a trie this writes N = 0 and no padding follows, giving the 4-byte empty record.
  if (file->Write(&size_, 4, 1) != 1) {
    LYRRA_LOG_ERROR("Failed to write trie size");
    return false;
  }
  if (trie_ != nullptr) {
    std::string image;
    // A trie loaded from a record longer than its image serialises shorter
    // than the size it was loaded with; writing it would corrupt the record.
    if (!TryMarisaWrite(*trie_, &image) || image.size() != size_) {
      LYRRA_LOG_ERROR("Failed to convert trie to buffer");
      return false;
    }
    if (file->Write(image.data(), 1, size_) != size_) {
      LYRRA_LOG_ERROR("Failed to write trie");
      return false;
    }
  }
  static const char kZeros[3] = {0, 0, 0};
  // For a 13-byte image this is 3, making the record 4 + 13 + 3 = 20 bytes.
  const uint32_t padding = PaddingTo4(size_);
  if (padding > 0 && file->Write(kZeros, 1, padding) != padding) {
    LYRRA_LOG_ERROR("Failed to write padding");
    return false;
  }
  return true;
}

bool MarisaDictionary::Load(FileResource* file) {
  uint32_t n = 0;
  if (ReadValues32(file, &n, 1, false) != 1) {
    LYRRA_LOG_ERROR("Failed to read trie size");
    return false;
  }
  // From here on any failure leaves the dictionary without a trie. Only a record too short to hold
  // the size keeps the old trie.
  DropTrie();
  if (n == 0) {
    Clear();
    return true;
  }
  const int64_t left = file->Size() - file->Tell();
  // The sum is done in 64 bits so a length near 2^32 cannot wrap past the check. A length of
  // 0xFFFFFFF0 fails here instead of being read.
  if (int64_t{n} + PaddingTo4(n) > left) {
    LYRRA_LOG_ERROR(
        "Trie of %u bytes runs past the end of \"%s\" (%lld bytes "
        "left)",
        n, file->GetName().c_str(), static_cast<long long>(left));
    return false;
  }
  std::unique_ptr<MarisaTrie> trie;
  if (file->IsMemoryResource()) {
    // The mapped trie points into the resource's data, so the resource must stay alive. The
    // position is then moved past the image.
    trie = TryMarisaMap(file->Data(), n);
    file->Seek(1, n);
  } else {
    std::string image(n, '\0');
    if (ReadValues8(file, &image[0], n, false) != n) {
      LYRRA_LOG_ERROR("Failed to read trie buffer!");
      return false;
    }
    trie = TryMarisaReadFromStream(image);
  }
  // The library rejects images that are cut short or are not a trie, whichever path read them.
  if (trie == nullptr) {
    LYRRA_LOG_ERROR("Failed to memory map the trie");
    return false;
  }
  trie_ = std::move(trie);
  // size_ takes the length from the record, which may be longer than the image this trie would now
  // write.
  size_ = n;
  file->Seek(1, PaddingTo4(n));
  return true;
}

}  // namespace lyrra
}  // namespace speech
