// Loads lexicon files of both kinds through LexiconLoader::Load from a
// memory resource (the loader refuses every other kind): the header block,
// the text lexicon's parse and checks, and the compressed lexicon's records.
//
// Whatever loads is queried: a text lexicon through all its word IDs and
// spellings, a compressed one (which cannot list them) through the seed's
// spellings and a few word IDs, numeric ones among them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/lexicon_loader.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"

namespace speech {
namespace lyrra {
namespace {

std::unique_ptr<CombinedLexicon> SeedLexicon() {
  return MakeCombinedLexicon({
      {"sil", {"sil"}},
      {"cat", {"k a1 t", "k a2 t"}, {"cat"}},
      {"read_now", {"r i1 d"}, {"read"}},
      {"read_past", {"r e1 d"}, {"read"}},
      {"eins", {"a1 i n s"}, {"eins", "1"}},
  });
}

std::vector<std::string> MakeSeeds() {
  std::unique_ptr<CombinedLexicon> source = SeedLexicon();
  TreeMap params;
  MemoryFileResource config(
      "phone_defs.all_with_stress { \"sil\" \"k\" \"a1\" \"a2\" \"t\" \"r\" "
      "\"i1\" \"d\" \"e1\" \"i\" \"n\" \"s\" } ;\n"
      "text_norm.numbers { \"eins\" } ;\n"
      "text_norm.all_explicit_wordids { \"text_norm.numbers\" } ;\n");
  if (!params.Load(&config)) abort();
  MarisaLexicon compiled;
  std::map<std::string, uint32_t> keys;
  if (!compiled.Build(params, *source, {"gone"}, &keys, false)) abort();
  return {
      SavedSeed([&](FileResource* file) { return source->Save(file); }),
      SavedSeed([&](FileResource* file) { return compiled.Save(file); }),
  };
}

// The word IDs of `spellings` and `word_ids`, each looked up as a word.
void QueryWords(const Lexicon& lexicon,
                const std::vector<std::string>& spellings,
                std::vector<std::string> word_ids) {
  for (const std::string& spelling : spellings) {
    lexicon.ContainsSpelling(spelling);
    for (std::string& id : lexicon.GetWordIdsForSpelling(spelling)) {
      word_ids.push_back(std::move(id));
    }
  }
  for (const std::string& id : word_ids) {
    lexicon.ContainsWordId(id);
    lexicon.NumVariants(id);
    lexicon.GetPronunciations(id);
    lexicon.GetPhonemes(id, 0);
    lexicon.GetPronunciationById(id, "1");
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
  MemoryFileResource file(std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<Lexicon> lexicon = LexiconLoader::Load(&file);
  if (lexicon == nullptr) return 0;
  if (lexicon->type() != kLexiconTypeCombined) {
    QueryWords(*lexicon, {"cat", "read", "eins", "1", "gone", "sil", ""},
               {"0", "1", "2", "4294967295", "4294967296", "eins", "sil",
                "cat"});
    return 0;
  }
  QueryWords(*lexicon, lexicon->GetAllSpellings(), lexicon->GetAllWordIds());
  lexicon->FindHomographs();
  return 0;
}
