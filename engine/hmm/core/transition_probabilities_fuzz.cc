// Reads a transition probability table and writes it back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/core/transition_probabilities.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// The seed table holds a multi-value entry, a single-value entry and an empty one, so the fuzzer
// starts from valid text that includes a "name 0" line.
std::vector<std::string> MakeSeeds() {
  TransitionProbabilities table;
  (*table.mutable_table())["a-b+c"] = {0.1f, 0.5f, 0.4f};
  (*table.mutable_table())["sil"] = {1.0f};
  (*table.mutable_table())["none"] = {};
  return ForBothResourceKinds(
      {SavedSeed([&](FileResource* file) { return table.Write(file); })});
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::hmm::MakeSeeds);
}

// Each input is read into a fresh table and Read's result is ignored; only how Read behaves on
// arbitrary bytes is exercised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  // Inputs for which no resource can be built are skipped.
  if (file == nullptr) return 0;
  hmm::TransitionProbabilities table;
  table.Read(file.get());
  return 0;
}
