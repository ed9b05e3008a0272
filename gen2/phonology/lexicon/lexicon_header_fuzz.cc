// Reads the lexicon header of any file, then the byte the payload starts
// with.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "gen2/phonology/lexicon/lexicon_header.h"

namespace speech {
namespace lyrra {
namespace {

// One seed per header form the reader is meant to accept: the text schema, "Format 05", and a
// "GlosswayFile Lexicon / Version 06" header. Each is followed by a few payload bytes and handed
// to ForBothResourceKinds.
std::vector<std::string> MakeSeeds() {
  return ForBothResourceKinds({"header: \"CombinedLexicon\"\nw {}\n",
                               "GLOSS_WAY lexicon\nFormat 05\n\x01\x02",
                               "GlosswayFile Lexicon\nVersion 06 \x03"});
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
  int type = -1;
  if (ReadLexiconHeader(file.get(), &type)) {
    // An accepted header must give kFlexible, kCompressed or kBinary (0 to 2), so any other value
    // aborts and the fuzzer records a crash.
    if (type < 0 || type > 2) abort();
    // Reads at the position the header leaves behind, which may be the very end of the input.
    file->GetChar();
  }
  return 0;
}
