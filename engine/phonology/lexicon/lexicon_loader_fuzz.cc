// Loads lexicon files of both kinds through LexiconLoader::Load from a
// memory resource (the loader refuses every other kind): the header block,
// the text lexicon's parse and checks, and the compressed lexicon's records.
//
// A loaded text lexicon is also queried. Compressed lexicons are only
// loaded: the trie library checks an image's parts against its size when it
// maps it, but not the offsets inside them, so lookups in a damaged image
// that maps could leave it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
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
  if (lexicon == nullptr || lexicon->type() != kLexiconTypeCombined) return 0;
  for (const std::string& id : lexicon->GetAllWordIds()) {
    lexicon->GetPronunciations(id);
    lexicon->GetPhonemes(id, 0);
  }
  for (const std::string& spelling : lexicon->GetAllSpellings()) {
    lexicon->GetWordIdsForSpelling(spelling);
  }
  lexicon->FindHomographs();
  return 0;
}
