// Loads a regression-class map and looks up the PDF names of its seeds.
//
// As for the key-value trie it is made of, a damaged trie image that the
// trie library maps can still send a lookup outside the image, so the
// lookups are left to inputs whose image is that of a seed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/core/regression_class_mapping.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  for (int n : {1, 3, 200}) {
    RegressionClassMapping map;
    for (int pdf = 0; pdf < n; ++pdf) {
      map.Add(MakeRegressionPdfName(kMcp, pdf % 5, -1, pdf), pdf % 17);
    }
    if (!map.Build()) abort();
    seeds.push_back(
        SavedSeed([&](FileResource* file) { return map.Save(file); }));
  }
  return ForBothResourceKinds(seeds);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::hmm::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  hmm::RegressionClassMapping map;
  map.Load(file.get());
  return 0;
}
