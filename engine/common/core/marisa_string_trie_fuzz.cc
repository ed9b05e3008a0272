// Loads a MarisaStringTrie record, in place from memory or copied from a
// stream, and looks keys up in what it loaded: a trie image that loads has
// passed the structural check, so no lookup may stray.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/marisa_string_trie.h"
#include "engine/common/core/testing/fuzz_target.h"

namespace speech {
namespace lyrra {
namespace {

std::string SavedTrie(const std::map<std::string, std::string>& pairs) {
  MarisaStringTrie trie;
  if (!pairs.empty() && !trie.AddAll(pairs, 5)) abort();
  return SavedSeed([&](FileResource* file) { return trie.Save(file); });
}

std::vector<std::string> MakeSeeds() {
  std::map<std::string, std::string> many;
  for (int i = 0; i < 200; ++i) {
    many["key" + std::to_string(i * 7)] = "value" + std::to_string(i % 9);
  }
  return ForBothResourceKinds({
      SavedTrie({}),
      SavedTrie({{"a", "x"}}),
      SavedTrie({{"a", "apple"}, {"ab", ""}, {"b", "apple"}, {"", "e"}}),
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
  MarisaStringTrie trie;
  if (!trie.Load(file.get())) return 0;
  std::string value;
  for (const char* key : {"", "a", "ab", "abc", "b", "key7", "key1400"}) {
    trie.Lookup(key, &value);
  }
  return 0;
}
