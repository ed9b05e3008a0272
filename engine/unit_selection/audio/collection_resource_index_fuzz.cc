// Reads collection resource indexes, then finds every entry by its name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/unit_selection/audio/collection_resource_index.h"
#include "tools/us_test_voice/test_voice_files.h"

namespace speech {
namespace lyrra {
namespace {

// The seeds are the test voice's index and an empty index, rendered and handed to
// ForBothResourceKinds.
std::vector<std::string> MakeSeeds() {
  return ForBothResourceKinds({us_test_voice::MakeTestIndex().Render(),
                               us_test_voice::IndexOf({}).Render()});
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
  // Inputs that give no resource are skipped.
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  CollectionResourceIndex index;
  // Lookups run only on an index that read cleanly.
  if (!index.Read(file.get())) return 0;
  // The loop runs to count inclusive, so the last call asks for an out-of-range index, gets "" and
  // then searches for the empty name.
  for (uint32_t i = 0; i <= index.count(); ++i) {
    index.FindEntry(index.GetEntryName(i));
  }
  return 0;
}
