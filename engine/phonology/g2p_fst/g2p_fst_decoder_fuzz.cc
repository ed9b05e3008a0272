// Loads a letter-to-sound transducer through G2pFstDecoder::LoadFst, from a
// memory or a stdio resource, and decodes a few spellings with it. The
// seeds are of the vector, constant and shrunk-array compact types.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fst/closure.h>
#include <fst/const-fst.h>
#include <fst/symbol-table.h>

#include "engine/common/compat/compact_fst.h"
#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/phonology/g2p_fst/g2p_fst_decoder.h"

namespace speech {
namespace lyrra {
namespace {

// Builds one small rule transducer and stores it as vector, const and shrunk-array compact bytes,
// each offered as a memory and a stdio resource.
std::vector<std::string> MakeSeeds() {
  fst::SymbolTable graphemes("graphemes");
  fst::SymbolTable phonemes("phonemes");
  // Added first, "<eps>" takes ID 0, the epsilon label.
  graphemes.AddSymbol("<eps>");
  phonemes.AddSymbol("<eps>");
  // The rule "e" writes no phone, giving RmEpsilon something to remove.
  fst::StdVectorFst fst = compat::testing::SymbolRuleFst(
      {{"c", "k", 1}, {"c h", "tS"}, {"a", "{"}, {"t", "t"}, {"e", ""}},
      &graphemes, &phonemes);
  // Star closure accepts any sequence of rule spellings, the empty one included.
  fst::Closure(&fst, fst::CLOSURE_STAR);
  fst.SetInputSymbols(&graphemes);
  fst.SetOutputSymbols(&phonemes);
  return ForBothResourceKinds(
      {compat::testing::FstBytes(fst),
       compat::testing::FstBytes(fst::StdConstFst(fst)),
       compat::testing::FstBytes(fst::LowOrderShrunkArrayFst1124(fst))});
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
  // Null when the input cannot be made into a resource; nothing is decoded then.
  std::unique_ptr<FileResource> resource = ResourceForFuzzInput(data, size);
  if (resource == nullptr) return 0;
  // Null params: spellings are never decomposed into jamo.
  G2pFstDecoder decoder(nullptr);
  if (!decoder.LoadFst(resource.get())) return 0;
  // The empty spelling, one the seed rules cover, and one ending in a non-ASCII character.
  for (const char* spelling : {"", "chat", "cat\xc3\xa9"}) {
    std::vector<std::string> phones;
    // Both calls append to the same vector, first skipping unknown graphemes, then refusing them.
    decoder.Decode(spelling, true, &phones);
    decoder.Decode(spelling, false, &phones);
  }
  return 0;
}
