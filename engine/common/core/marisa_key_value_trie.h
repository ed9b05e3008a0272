#ifndef ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_H_
#define ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/marisa_dictionary.h"
#include "engine/common/core/shrunk_array_storage.h"
#include "util/bits/shrunk_array.h"

namespace speech {
namespace lyrra {

// A static map from byte strings to unsigned integers of type V: the keys in
// a MarisaDictionary, the values in a compressed array indexed by key id.
// Built once from (key, value) pairs, saved as one self-checking record and
// loaded back (in place from a memory resource, which must then outlive the
// trie).
//
// Record (little-endian): T (uint32, the record's byte count including these
// 4 bytes), the key dictionary's record, the value array's record.
template <typename V>
class MarisaKeyValueTrie {
 public:
  MarisaKeyValueTrie() = default;
  MarisaKeyValueTrie(const MarisaKeyValueTrie&) = delete;
  MarisaKeyValueTrie& operator=(const MarisaKeyValueTrie&) = delete;

  // With a key added twice the later value wins.
  void Add(const std::string& key, V value) {
    keys_.AddKey(key);
    pending_values_.push_back(value);
  }

  // Builds the keys (flags as for MarisaDictionary::Build) and the value
  // array from every pair added so far.
  bool Build(int flags);

  bool Lookup(const std::string& key, V* value) const {
    uint32_t id;
    if (!keys_.Lookup(key, &id)) return false;
    *value = static_cast<V>(reader_->GetConst(id));
    return true;
  }

  size_t NumKeys() const { return keys_.NumKeys(); }
  // The key and value of a key id; false, logging what is missing, when the
  // id has no key or no value.
  bool GetEntry(uint32_t id, std::string* key, V* value) const {
    return Entry(id, key, value);
  }
  // Bytes of the record Save() writes (T).
  uint32_t SerializedSize() const { return total_size_; }

  // True when both map the same keys to the same values; logs the first
  // difference.
  bool Compare(const MarisaKeyValueTrie& other) const;

  bool Save(FileResource* file) const;
  // Fails when a part fails, when the values do not cover every key, or when
  // the parts do not take exactly the bytes the record says.
  bool Load(FileResource* file);

  void Clear() {
    keys_.Clear();
    values_.Clear();
    pending_values_.clear();
    InitReader();
    total_size_ = kEmptySize;
  }

 private:
  friend class MarisaStringTrie;

  // An empty key dictionary (4 bytes), T and an empty value array (20).
  static constexpr uint32_t kEmptySize = 28;

  // The key of an id; the empty key restores to "" like an unknown id, so
  // it is told apart by looking it up.
  bool KeyOf(uint32_t id, std::string* key) const {
    if (keys_.ReverseLookup(id, key)) return true;
    uint32_t empty_id;
    return keys_.Lookup("", &empty_id) && empty_id == id;
  }

  // The key and value of an id, logging what is missing.
  bool Entry(uint32_t id, std::string* key, V* value) const;
  // Compresses values indexed by key id into the value storage.
  void StoreValues(const std::vector<V>& by_id);
  void InitReader() { reader_->Init(values_.words(), values_.decode_key()); }

  MarisaDictionary keys_;
  // One value per Add, in insertion order, beside the keys' pending keys.
  std::vector<V> pending_values_;
  uint32_t total_size_ = kEmptySize;
  ShrunkArrayStorage values_;
  std::unique_ptr<ShrunkArray::Reader> reader_{ShrunkArray::NewReader()};
};

template <typename V>
void MarisaKeyValueTrie<V>::StoreValues(const std::vector<V>& by_id) {
  values_.Clear();
  if (!by_id.empty()) {
    std::vector<uint64_t> words;
    ShrunkArray::Build(by_id.data(), by_id.size(), 3,
                       values_.mutable_decode_key(), &words);
    values_.SetWords(words);
  }
  InitReader();
  total_size_ = keys_.SerializedSize() + 4 + values_.ByteSize();
}

template <typename V>
bool MarisaKeyValueTrie<V>::Build(int flags) {
  // Without pairs a loaded trie stays as it is: its keys would survive the
  // build and lose their values.
  if (pending_values_.empty() && keys_.NumKeys() > 0) return true;
  if (!keys_.Build(flags)) return false;
  const std::vector<std::string>& keys = keys_.pending_keys();
  std::vector<V> by_id(keys.size(), 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    uint32_t id;
    if (!keys_.Lookup(keys[i], &id)) {
      LYRRA_LOG_ERROR("Failed to find key \"%s\"", keys[i].c_str());
      return false;
    }
    by_id[id] = pending_values_[i];
  }
  StoreValues(by_id);
  return true;
}

template <typename V>
bool MarisaKeyValueTrie<V>::Entry(uint32_t id, std::string* key,
                                  V* value) const {
  if (!KeyOf(id, key)) {
    LYRRA_LOG_ERROR("Unknown key ID %u!", id);
    return false;
  }
  if (!Lookup(*key, value)) {
    LYRRA_LOG_ERROR("Failed to get value for key \"%s\"!", key->c_str());
    return false;
  }
  return true;
}

template <typename V>
bool MarisaKeyValueTrie<V>::Compare(const MarisaKeyValueTrie& other) const {
  if (NumKeys() != other.NumKeys()) {
    LYRRA_LOG_INFO("Mismatching sizes (%zu vs. %zu)!", NumKeys(),
                   other.NumKeys());
    return false;
  }
  for (uint32_t id = 0; id < NumKeys(); ++id) {
    std::string key, other_key;
    V value, other_value;
    if (!Entry(id, &key, &value) ||
        !other.Entry(id, &other_key, &other_value)) {
      return false;
    }
    if (key != other_key) {
      LYRRA_LOG_INFO("Mapping keys mismatch (%s vs. %s)!", key.c_str(),
                     other_key.c_str());
      return false;
    }
    if (value != other_value) {
      LYRRA_LOG_INFO("Values mismatch for key \"%s\"!", key.c_str());
      return false;
    }
  }
  return true;
}

template <typename V>
bool MarisaKeyValueTrie<V>::Save(FileResource* file) const {
  if (file->Write(&total_size_, 4, 1) != 1) {
    LYRRA_LOG_ERROR("Failed to write total structure size");
    return false;
  }
  if (!keys_.Save(file)) {
    LYRRA_LOG_ERROR("Failed to save trie!");
    return false;
  }
  if (!values_.Save(file)) {
    LYRRA_LOG_ERROR("Failed to write trie values");
    return false;
  }
  return true;
}

template <typename V>
bool MarisaKeyValueTrie<V>::Load(FileResource* file) {
  const int64_t start = file->Tell();
  if (ReadValues32(file, &total_size_, 1, false) != 1) {
    LYRRA_LOG_ERROR("Failed to read total container size");
    return false;
  }
  // The pairs added before go too, and until the values are known to cover
  // the keys Lookup must find no key.
  keys_.Clear();
  pending_values_.clear();
  values_.Clear();
  InitReader();
  if (!keys_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to load trie!");
    keys_.Clear();
    return false;
  }
  std::string error;
  if (!values_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to read values");
  } else if (!ShrunkArray::IsValid(values_.words(), values_.word_count(),
                                   values_.decode_key(), keys_.NumKeys(),
                                   &error)) {
    LYRRA_LOG_ERROR("Values do not cover the %zu keys: %s", keys_.NumKeys(),
                    error.c_str());
  } else {
    const int64_t consumed = file->Tell() - start;
    if (consumed == total_size_) {
      InitReader();
      return true;
    }
    LYRRA_LOG_ERROR("Corrupt trie structure: Expected %u bytes, got %lld!",
                    total_size_, static_cast<long long>(consumed));
  }
  keys_.Clear();
  values_.Clear();
  InitReader();
  total_size_ = kEmptySize;
  return false;
}

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_H_
