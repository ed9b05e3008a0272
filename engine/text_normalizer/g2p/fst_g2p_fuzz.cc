// Loads a letter-to-sound transducer through FstG2P::LoadDecoder and
// pronounces a few "EXL" words with it, so that page-made phone symbols go
// through the syllabifier and into the user lexicon.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/text_normalizer/g2p/fst_g2p.h"
#include "engine/text_normalizer/g2p/testing/toy_g2p.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<std::string> MakeSeeds() {
  return ForBothResourceKinds({ToyG2pFstBytes()});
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
  static TreeMap* params = ToyG2pParams("en-US").release();
  static CombinedLexicon* lexicon = new CombinedLexicon;
  std::unique_ptr<FileResource> resource = ResourceForFuzzInput(data, size);
  if (resource == nullptr) return 0;
  FstG2P module(params, lexicon);
  if (!module.Setup()) abort();
  if (!module.LoadDecoder(resource.get())) return 0;
  SynthesisOutput output;
  output.utterance = std::make_unique<LinguisticUtterance>();
  for (const char* spelling : {"abc", "abc", "Tr\xc3\xa9s", "zz", ""}) {
    LinguisticItem* word = output.utterance->word_stream()->AppendNew();
    word->features().SetString("name", "EXL");
    word->features().SetString("spelling", spelling);
  }
  module.Process(&output);
  return 0;
}
