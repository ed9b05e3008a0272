// Indexes a master label file and reads every block it names.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace {

// Two seeds: a headed master label file with two named blocks, one with trailing text after its
// name, and a headerless one with an empty name, a 1500-character line and a CRLF ending. Each
// seed goes through ForBothResourceKinds.
std::vector<std::string> MakeSeeds() {
  return ForBothResourceKinds({
      "#!MLF!#\n\"u1\"\n0 100 a\n\n100 200 b\n.\n\"u2\" x\n\"in\"\n.\n",
      "\"\"\n" + std::string(1500, 'x') + "\n\"u\"\r\nl\n",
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
  // Input that yields no resource is skipped without error.
  if (file == nullptr) return 0;
  MlfIndex index;
  IndexMlf(file.get(), &index);
  // Every indexed name is read both as raw text and as an utterance. The results are discarded, so
  // only crashes and sanitizer findings count.
  for (const auto& entry : index) {
    LinguisticUtterance utterance;
    std::string text;
    utterance.ReadMlfText(file.get(), index, entry.first, &text);
    utterance.ReadFromMlf(file.get(), index, entry.first);
    utterance.ToString();
  }
  // The same bytes are also parsed directly as label text and as a stream string.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LinguisticUtterance utterance;
  utterance.ReadFromLabelText(bytes, "fuzz");
  LinguisticStream stream;
  stream.FromString(bytes);
  stream.ToString();
  return 0;
}
