// Reads a voice file's tokens, lines and records in the order the input's
// own bytes choose.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/voice_file_tokens.h"

namespace speech {
namespace lyrra {
namespace {

// The reads, picked by the byte before each: 's' a text record, 'c' a
// character record, 't' a token, 'l' a line.
std::vector<std::string> MakeSeeds() {
  const std::string records = SavedSeed([](FileResource* file) {
    return file->PutChar('s') == 's' && WriteStringRecord(file, "hello") &&
           file->PutChar('s') == 's' && WriteStringRecord(file, "") &&
           file->PutChar('c') == 'c' && WriteCharRecord(file, 'x') &&
           file->PutChar('s') == 's' && WriteStringRecord(file, "four");
  });
  return ForBothResourceKinds(
      {records, "tVOICE\ntStates 5\nl a line\r\nt\x01 tail"});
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
  bool ok = true;
  for (int op = file->GetChar(); ok && op >= 0; op = file->GetChar()) {
    std::string text;
    char c;
    switch (op) {
      case 's': ok = ReadStringRecord(file.get(), &text); break;
      case 'c': ok = ReadCharRecord(file.get(), &c); break;
      case 't': ExpectToken("VOICE", file.get()); break;
      case 'l': ReadLine(file.get()); break;
    }
  }
  return 0;
}
