// Loads a MarisaDictionary record, in place from memory or copied from a
// stream, and asks what it loaded every kind of query: a trie image that
// loads has passed the structural check, so none may stray.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/marisa_dictionary.h"
#include "engine/common/core/testing/fuzz_target.h"

namespace speech {
namespace lyrra {
namespace {

std::string SavedDictionary(const std::vector<std::string>& keys) {
  MarisaDictionary dictionary;
  for (const std::string& key : keys) dictionary.AddKey(key);
  if (!dictionary.Build(5)) abort();
  return SavedSeed([&](FileResource* file) { return dictionary.Save(file); });
}

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("key" + std::to_string(i * 7));
  return ForBothResourceKinds({
      SavedDictionary({}),
      SavedDictionary({"a"}),
      SavedDictionary({"", "a", "ab", "abc", "b", "xyz"}),
      SavedDictionary(many),
  });
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  MarisaDictionary dictionary;
  if (!dictionary.Load(file.get())) return 0;
  if (dictionary.SerializedSize() > size) abort();
  std::vector<std::string> keys;
  std::vector<uint32_t> ids;
  dictionary.PredictiveSearch("", &keys, &ids);
  const size_t num_keys = dictionary.NumKeys();
  for (uint32_t id = 0; id < num_keys && id < 64; ++id) {
    std::string key;
    dictionary.ReverseLookup(id, &key);
  }
  for (size_t i = 0; i < keys.size() && i < 64; ++i) {
    uint32_t id;
    dictionary.Lookup(keys[i], &id);
    std::string longest;
    dictionary.FindLongest(keys[i] + "tail", &longest);
    dictionary.PredictiveSearch(keys[i].substr(0, 1), &keys, &ids);
  }
  uint32_t id;
  dictionary.Lookup("key7", &id);
  return 0;
}
