#ifndef ENGINE_COMMON_CORE_MARISA_DICTIONARY_H_
#define ENGINE_COMMON_CORE_MARISA_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/marisa_trie.h"
#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

// A static set of byte strings compiled into a trie that maps each key to a
// dense id (0 to n - 1, in the trie's own order) and each id back to its key.
// Keys are added, the trie is built once and then only read; it can be saved
// and loaded back, in place from a memory resource (which must then outlive
// the dictionary).
//
// Record (little-endian): N (uint32), the N-byte trie image, zero bytes up
// to a multiple of 4. A dictionary without a trie is the record N = 0.
class MarisaDictionary {
 public:
  MarisaDictionary() = default;
  MarisaDictionary(const MarisaDictionary&) = delete;
  MarisaDictionary& operator=(const MarisaDictionary&) = delete;

  // Duplicates are allowed; the trie stores each distinct key once.
  void AddKey(const std::string& key) { pending_keys_.push_back(key); }
  void ReserveKeys(size_t n) { pending_keys_.reserve(n); }
  // The keys added since the last Clear(), in insertion order.
  const std::vector<std::string>& pending_keys() const { return pending_keys_; }

  // Builds the trie from the keys added so far (which are kept), replacing
  // the one held. Without pending keys nothing changes. The flags go to the
  // trie library as its build configuration (callers pass 5).
  bool Build(int flags);

  // The trie's number of keys when one is held, else the pending count.
  size_t NumKeys() const;

  bool Contains(const std::string& key) const;
  // Without a trie: false, *id untouched. Otherwise *id is the key's id or
  // the not-found id 0xFFFFFFFF.
  bool Lookup(const std::string& key, uint32_t* id) const;
  // *key becomes the id's key; false when that is empty or without a trie.
  bool ReverseLookup(uint32_t id, std::string* key) const;
  // Empties both lists, then fills them with every key that starts with the
  // prefix and its id; false when there is none or no trie.
  bool PredictiveSearch(const std::string& prefix,
                        std::vector<std::string>* keys,
                        std::vector<uint32_t>* ids) const;
  // The longest key that is a prefix of the text.
  bool FindLongest(const std::string& text, std::string* prefix) const;

  // Bytes of the record Save() writes.
  uint32_t SerializedSize() const { return 4 + size_ + PaddingTo4(size_); }
  bool Save(FileResource* file) const;
  // Replaces the trie by the record's. The image length is checked against
  // the bytes the file has left; a record of length 0 leaves an empty
  // dictionary.
  bool Load(FileResource* file);

  void Clear();

 private:
  // The trie goes, and with it its size.
  void DropTrie();

  // Byte count of the held trie's image; 0 without a trie.
  uint32_t size_ = 0;
  std::unique_ptr<MarisaTrie> trie_;
  std::vector<std::string> pending_keys_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_MARISA_DICTIONARY_H_
