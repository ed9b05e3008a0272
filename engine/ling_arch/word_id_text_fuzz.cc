// Reads WordID text and utterance text, and writes back what was read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/ling_arch/linguistic_builder.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<std::string> MakeSeeds() {
  return {
      "\x01GlosswayFile WordID\nVersion 01\n/ WORDID name \"the\" ; variant "
      "\"1\" ; / PHRASE name \"p\" ; \n/ WORDID name \"cat\" ; variant \"2\" "
      "; / TOKEN name \"Cat\" ;\n",
      "\x02\"u\"\n / PHRASE name \"p\" ; / WORDID name \"w\" ; / SYLLABLE "
      "stress \"1\" ; / PHONEME name \"k\" ; end 0.2 ;\n / PHONEME name \"a\" "
      "; end 0.5 ;\n.\n",
  };
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// The first byte picks the reader: odd for WordID text, even for utterance
// text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  LinguisticBuilder builder;
  if (data[0] & 1) {
    std::unique_ptr<LinguisticUtterance> utterance =
        builder.ReadWordIds(text, data[0] & 2);
    // Writing needs every word's "name" and "variant" (missing ones are
    // fatal, as in the engine).
    if (utterance == nullptr) return 0;
    for (const LinguisticItem* w = utterance->word_stream()->head();
         w != nullptr; w = w->next()) {
      if (!w->features().Contains("name") ||
          !w->features().Contains("variant")) {
        return 0;
      }
    }
    for (const LinguisticItem* p = utterance->phrase_stream()->head();
         p != nullptr; p = p->next()) {
      if (!p->features().Contains("name")) return 0;
    }
    builder.WriteWordIds(*utterance, "");
    return 0;
  }
  std::unique_ptr<LinguisticUtterance> utterance =
      builder.ReadUtteranceText(text, false);
  if (utterance != nullptr) utterance->ToString();
  return 0;
}
