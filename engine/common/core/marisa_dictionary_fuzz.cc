// Loads a MarisaDictionary record, in place from memory or copied from a
// stream.
//
// Queries are left out: the trie library checks the parts of an image
// against its size when it maps it, but not the offsets inside them, so a
// damaged image that maps can send a later lookup outside the image, and
// the library offers no check of its own that could refuse it at load.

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
  if (dictionary.Load(file.get()) && dictionary.SerializedSize() > size) {
    abort();
  }
  return 0;
}
