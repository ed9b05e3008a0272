// Loads any file as a flexible lexicon in text form and, when that
// succeeds, looks up every id and spelling it holds and prints the words.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "gen2/phonology/lexicon/flexible_lexicon.h"

namespace speech {
namespace lyrra {
namespace {

// One seed holds legal vowels, two words that share the spelling "cat", and one word with two
// spelling ids, so that homograph lists and multi-spelling words are covered from the start.
std::vector<std::string> MakeSeeds() {
  return ForBothResourceKinds({
      "header: \"CombinedLexicon\"\n"
      "legal_vowels: \"ae1 ax0 iy1\"\n"
      "w { id: \"cat\" p { id: \"en-US.0\" v: \"k ae1 . t ax0\" }\n"
      "    s { id: \"en.0\" v: \"cat\" } c: \"\" syn: CONTENT }\n"
      "w { id: \"lead\" p { id: \"en-US.0\" v: \"l iy1 d\" }\n"
      "    s { id: \"en.0\" v: \"cat\" } s { id: \"en.1\" v: \"lead\" }\n"
      "    c: \"x\" }\n",
  });
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// Any input that loads must keep the two maps consistent; abort() marks a broken rule as a crash
// the fuzzer reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  FlexibleLexicon lexicon;
  if (!lexicon.Load(file.get())) return 0;
  std::vector<std::string> spellings;
  lexicon.Spellings(&spellings);
  std::vector<LexicalWord> found;
  for (const std::string& spelling : spellings) {
    // Every text that Spellings lists must be found again by both spelling lookups.
    if (!lexicon.HasSpelling(spelling)) abort();
    if (!lexicon.LookupSpelling(spelling, &found)) abort();
    for (const LexicalWord& word : found) word.ToString();
  }
  std::vector<std::string> ids;
  for (const auto& entry : lexicon.words()) ids.push_back(entry.first);
  LexicalWord word;
  for (const std::string& id : ids) {
    // Every id taken from words() must be found again by both id lookups.
    if (!lexicon.HasWordId(id) || !lexicon.LookupWordId(id, &word)) abort();
    word.pronunciation("default");
  }
  lexicon.HomographSpellings();
  lexicon.FilterPronunciations("en-US");
  // Filtering can only drop words, never add them.
  if (lexicon.NumWords() > static_cast<int>(ids.size())) abort();
  return 0;
}
