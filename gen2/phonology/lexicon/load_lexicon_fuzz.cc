// Loads any file as a lexicon, then looks up pieces of the input and every
// key the loaded tries hold, as word ids and as spellings.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/marisa_dictionary.h"
#include "engine/common/core/marisa_key_value_trie.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gen2/phonology/lexicon/binary_lexicon.h"
#include "gen2/phonology/lexicon/compressed_lexicon.h"
#include "gen2/phonology/lexicon/lexicon_header.h"
#include "gen2/phonology/lexicon/load_lexicon.h"
#include "gen2/phonology/lexicon/testing/test_lexicons.h"

namespace speech {
namespace lyrra {
namespace {

// Enough to reach the deep keys of the seeds, few enough to stay fast.
constexpr size_t kMaxQueries = 4000;

// Set up on first use and never destroyed. It aborts if the test definitions fail, because every
// load in this target needs it.
const Phonology& FuzzPhonology() {
  static const Phonology* phonology = [] {
    auto* made = new Phonology;
    if (!made->Setup(TestPhonologyDefinitions())) abort();
    return made;
  }();
  return *phonology;
}

// Builds a first-generation MarisaLexicon from four words and saves it, so the seeds include bytes
// in that generation's format.
std::string FirstGenerationSeed() {
  std::unique_ptr<CombinedLexicon> combined = MakeCombinedLexicon({
      {"sil", {"sil"}},
      {"cat", {"k ae1 t"}, {"cat"}},
      {"lead_v", {"l iy1 d"}, {"lead"}},
      {"lead_n", {"l ae1 d", "l iy1 d"}, {"lead"}},
  });
  TreeMap params;
  // The phone list covers every phone used in the four pronunciations above.
  MemoryFileResource file(
      "phone_defs.all_with_stress { \"sil\" \"k\" \"t\" \"l\" \"d\" \"ae1\" "
      "\"iy1\" } ;\ntext_norm.numbers { } ;\n"
      "text_norm.all_explicit_wordids { \"text_norm.numbers\" } ;\n");
  if (!params.Load(&file)) abort();
  MarisaLexicon lexicon;
  std::map<std::string, uint32_t> keys;
  if (!lexicon.Build(params, *combined, {"gone"}, &keys, false)) abort();
  return SavedSeed([&](FileResource* f) { return lexicon.Save(f); });
}

// Compiles the example lexicon, with random entries added, to both the binary and the compressed
// form and saves each one. These two seeds plus the first-generation one are handed to
// ForBothResourceKinds. Any failed step aborts.
std::vector<std::string> MakeSeeds() {
  FlexibleLexicon source;
  LexiconProto proto = ExampleLexicon();
  AddRandomEntries(3, 40, &proto);
  if (!source.AddEntries(proto)) abort();
  BinaryLexicon binary(&FuzzPhonology());
  CompressedLexicon compressed(&FuzzPhonology());
  std::map<std::string, uint32_t> keys;
  if (!binary.Compile(source) ||
      !compressed.Compile(source, ExampleFixedIds(), {"gone"}, &keys)) {
    abort();
  }
  return ForBothResourceKinds(
      {SavedSeed([&](FileResource* f) { return binary.Save(f); }),
       SavedSeed([&](FileResource* f) { return compressed.Save(f); }),
       FirstGenerationSeed()});
}

// Each key, and the key without a spelling key's ending, as id and spelling.
void Query(LexiconRS2* lexicon, const std::vector<std::string>& keys) {
  LexicalWord word;
  std::vector<LexicalWord> words;
  // Lookups stop after kMaxQueries keys, however many the stored blocks yield.
  for (size_t i = 0; i < keys.size() && i < kMaxQueries; ++i) {
    std::string key = keys[i];
    // The second form is the key with a trailing '?' removed and then one more character dropped.
    // For example, "cat?" is queried, then "ca", while "abc" is queried, then "ab".
    for (int form = 0; form < 2; ++form) {
      // Results are ignored; only crashes and sanitizer reports matter here.
      lexicon->LookupWordId(key, &word);
      lexicon->HasWordId(key);
      lexicon->LookupSpelling(key, &words);
      lexicon->HasSpelling(key);
      if (!key.empty() && key.back() == '?') key.pop_back();
      if (!key.empty()) key.pop_back();
    }
  }
}

// Appends the keys (and, of key-value blocks, the values in decimal) of
// the blocks a compiled lexicon's file holds.
void StoredKeys(FileResource* file, std::vector<std::string>* keys) {
  int type;
  // A flexible file has no stored blocks to walk.
  if (!ReadLexiconHeader(file, &type) || type == LexiconRS2::kFlexible) {
    return;
  }
  // Matches the block layout the loaders read: a compressed file has three key-value blocks and
  // then four tries, and a binary file has three tries. The binary file's trailing id table is not
  // read here.
  const int key_values = type == LexiconRS2::kCompressed ? 3 : 0;
  const int tries = type == LexiconRS2::kCompressed ? 4 : 3;
  for (int i = 0; i < key_values; ++i) {
    MarisaKeyValueTrie<uint32_t> trie;
    if (!trie.Load(file)) return;
    // Walks key ids 0 to NumKeys()-1 and skips any entry that cannot be read.
    for (uint32_t id = 0; id < trie.NumKeys(); ++id) {
      std::string key;
      uint32_t value;
      if (!trie.GetEntry(id, &key, &value)) continue;
      keys->push_back(key);
      // Values are added as decimal text so that id lookups get to try them too.
      keys->push_back(Uint32ToString(value));
    }
  }
  for (int i = 0; i < tries; ++i) {
    MarisaDictionary dictionary;
    if (!dictionary.Load(file)) return;
    std::vector<std::string> found;
    std::vector<uint32_t> ids;
    // A predictive search from the empty prefix lists every key in the trie.
    dictionary.PredictiveSearch("", &found, &ids);
    keys->insert(keys->end(), found.begin(), found.end());
  }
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
  std::unique_ptr<LexiconRS2> lexicon =
      LoadLexicon(FuzzPhonology(), file.get());
  if (lexicon == nullptr) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Only the first 256 input bytes are split into lines, which keeps the number of lookups taken
  // from the raw input small.
  std::vector<std::string> keys = SplitString(input.substr(0, 256), '\n');
  keys.push_back("sil");
  // A decimal string above the largest uint32_t value.
  keys.push_back("4294967308");
  // Reads the resource again after loading. `file` lives until the function returns, so it
  // outlives the lexicon's lookups.
  StoredKeys(file.get(), &keys);
  Query(lexicon.get(), keys);
  return 0;
}
