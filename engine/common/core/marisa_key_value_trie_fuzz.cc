// Loads a MarisaKeyValueTrie record, in place from memory or copied from a
// stream: its framing, and the check of the values against the keys; then
// looks keys up in what it loaded, which the structural check of its trie
// image makes safe.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/marisa_key_value_trie.h"
#include "engine/common/core/testing/fuzz_target.h"

namespace speech {
namespace lyrra {
namespace {

std::string SavedTrie(
    const std::vector<std::pair<std::string, uint32_t>>& pairs) {
  MarisaKeyValueTrie<uint32_t> trie;
  for (const auto& pair : pairs) trie.Add(pair.first, pair.second);
  if (!pairs.empty() && !trie.Build(5)) abort();
  return SavedSeed([&](FileResource* file) { return trie.Save(file); });
}

std::vector<std::string> MakeSeeds() {
  std::vector<std::pair<std::string, uint32_t>> many;
  for (uint32_t i = 0; i < 300; ++i) {
    many.emplace_back("key" + std::to_string(i * 7), i % 5 == 0 ? i * i : 3);
  }
  return ForBothResourceKinds({
      SavedTrie({}),
      SavedTrie({{"a", 1}}),
      SavedTrie({{"", 7}, {"a", 0}, {"ab", 4000000000u}, {"b", 2}}),
      SavedTrie(many),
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
  MarisaKeyValueTrie<uint32_t> trie;
  if (!trie.Load(file.get())) return 0;
  uint32_t value;
  for (const char* key : {"", "a", "ab", "abc", "b", "key7", "key1400"}) {
    trie.Lookup(key, &value);
  }
  return 0;
}
