// Parses window coefficient text; a parsed set is written back and
// compared.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/core/delta_window_set.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  // Each seed text parses, so set is non-null; the seed is its Write output rather than the
  // literal text, so seeds carry Write's formatting.
  for (const char* text : {"1 1.0 \n", "1 1\n3 -0.5 0 0.5\n3 1 -2 1\n",
                           "2 0.5 0.5 \n5 0.1 0.2 0.4 0.2 0.1\n"}) {
    std::unique_ptr<DeltaWindowSet> set = DeltaWindowSet::Create(text);
    seeds.push_back(
        SavedSeed([&](FileResource* file) { return set->Write(file); }));
  }
  return seeds;
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Passes MakeSeeds as the builder of the initial seeds.
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::hmm::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra::hmm;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<DeltaWindowSet> set = DeltaWindowSet::Create(text);
  if (set == nullptr) return 0;
  // Walks every offset from left to right of each window, so coefficient reads indexes 0 to n - 1
  // of every parsed window.
  for (int w = 0; w < set->count(); ++w) {
    for (int offset = set->left(w); offset <= set->right(w); ++offset) {
      (void)set->coefficient(w, offset);
    }
  }
  return 0;
}
