#ifndef ENGINE_COMMON_CORE_MARISA_STRING_TRIE_H_
#define ENGINE_COMMON_CORE_MARISA_STRING_TRIE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/marisa_dictionary.h"
#include "engine/common/core/marisa_key_value_trie.h"

namespace speech {
namespace lyrra {

class FileResource;

// A static map from strings to strings: a key-value trie from each key to
// the id of its value in a second dictionary of the distinct values.
// Record: the key-value trie's record, then the value dictionary's.
class MarisaStringTrie {
 public:
  MarisaStringTrie() = default;
  MarisaStringTrie(const MarisaStringTrie&) = delete;
  MarisaStringTrie& operator=(const MarisaStringTrie&) = delete;

  // Makes room for n pairs; pairs added before are dropped from the build
  // input (so a later Build() finds more keys than pairs and fails).
  void Reserve(size_t n);
  void Add(const std::string& key, const std::string& value);
  // Add() for each entry, in key order, then Build().
  bool AddAll(const std::map<std::string, std::string>& pairs, int flags);
  bool Build(int flags);

  // False when the key is missing or its value is empty.
  bool Lookup(const std::string& key, std::string* value) const;

  bool Save(FileResource* file) const;
  bool Load(FileResource* file);
  // Empties both tries; the pairs added stay.
  void Clear();

 private:
  MarisaKeyValueTrie<uint32_t> key_values_;
  MarisaDictionary value_strings_;
  // Absent until the first Add() or Reserve().
  std::unique_ptr<std::vector<std::pair<std::string, std::string>>>
      pending_pairs_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_MARISA_STRING_TRIE_H_
