/*
 * Builds a static string-to-string map from two tries: each key goes into a key-value trie whose
 * values are ids, and each value string goes into a separate dictionary. Add queues a pair and
 * feeds both structures, and Build builds them, then looks every queued pair up to learn its key
 * id and value id. Lookup runs the same path in reverse, from key to value id and from value id to
 * string. Save and Load handle the key-value trie first and the value dictionary second, so they
 * must stay in that order.
 */
#include "engine/common/core/marisa_string_trie.h"

#include <algorithm>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

void MarisaStringTrie::Reserve(size_t n) {
  key_values_.keys_.ReserveKeys(n);
  key_values_.pending_values_.reserve(n);
  value_strings_.ReserveKeys(n);
  pending_pairs_ =
      std::make_unique<std::vector<std::pair<std::string, std::string>>>();
  pending_pairs_->reserve(n);
}

void MarisaStringTrie::Add(const std::string& key, const std::string& value) {
  if (pending_pairs_ == nullptr) {
    pending_pairs_ =
        std::make_unique<std::vector<std::pair<std::string, std::string>>>();
  }
  // The key gets a placeholder value of 0, because its value id is only known once the value
  // dictionary is built.
  key_values_.Add(key, 0);
  // The value is added to the dictionary as a key, which is how it gets an id in Build.
  value_strings_.AddKey(value);
  pending_pairs_->emplace_back(key, value);
}

bool MarisaStringTrie::AddAll(const std::map<std::string, std::string>& pairs,
                              int flags) {
  for (const auto& pair : pairs) Add(pair.first, pair.second);
  return Build(flags);
}

bool MarisaStringTrie::Build(int flags) {
  if (pending_pairs_ == nullptr) {
    LYRRA_LOG_ERROR("No data to build from!");
    return false;
  }
  MarisaDictionary& keys = key_values_.keys_;
  // Only the counts are compared, not the keys themselves.
  if (keys.NumKeys() != pending_pairs_->size()) {
    LYRRA_LOG_ERROR("Invalid number of keys!");
    return false;
  }
  // Both tries must be built before Lookup can give ids; a failure in either returns false without
  // a message here.
  if (!keys.Build(flags) || !value_strings_.Build(flags)) return false;
  // Ids come from the trie, which may be a loaded one with other keys.
  std::vector<uint32_t> by_id(
      std::max(keys.pending_keys().size(), keys.NumKeys()), 0);
  // by_id has a slot for each key id, so key ids can index it. Slots that no pair sets stay 0.
  for (const auto& pair : *pending_pairs_) {
    uint32_t key_id, value_id;
    if (!keys.Lookup(pair.first, &key_id)) {
      LYRRA_LOG_ERROR("Failed to find key \"%s\"", pair.first.c_str());
      return false;
    }
    if (!value_strings_.Lookup(pair.second, &value_id)) {
      LYRRA_LOG_ERROR("Failed to find value \"%s\"", pair.second.c_str());
      return false;
    }
    // The pairs are visited in the order they were added, so a key added twice keeps the value id
    // of its last pair. For example, ("a","x") then ("a","y") leaves the id of "y".
    by_id[key_id] = value_id;
  }
  // Hands the value ids, ordered by key id, to the key-value trie.
  key_values_.StoreValues(by_id);
  return true;
}

bool MarisaStringTrie::Lookup(const std::string& key,
                              std::string* value) const {
  uint32_t value_id;
  // ReverseLookup runs only when the key is found, because && short-circuits.
  return key_values_.Lookup(key, &value_id) &&
         value_strings_.ReverseLookup(value_id, value);
}

// Stops at the first part that fails, so a failed key-trie save leaves the value dictionary
// unwritten.
bool MarisaStringTrie::Save(FileResource* file) const {
  if (!key_values_.Save(file)) {
    LYRRA_LOG_ERROR("Failed to save key trie!");
    return false;
  }
  if (!value_strings_.Save(file)) {
    LYRRA_LOG_ERROR("Failed to save value trie!");
    return false;
  }
  return true;
}

// Reads the parts in the order Save wrote them. If the value dictionary fails, the key-value trie
// stays loaded.
bool MarisaStringTrie::Load(FileResource* file) {
  if (!key_values_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to load key trie!");
    return false;
  }
  if (!value_strings_.Load(file)) {
    LYRRA_LOG_ERROR("Failed to load values dict!");
    return false;
  }
  return true;
}

void MarisaStringTrie::Clear() {
  key_values_.Clear();
  value_strings_.Clear();
}

}  // namespace lyrra
}  // namespace speech
