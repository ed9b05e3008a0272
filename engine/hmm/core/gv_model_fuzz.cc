// Loads a GV model, copied and in place: the dimension against the bytes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/core/gv_model.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  // Dimensions 0, 1 and 25 give seeds of 4, 20 and 404 bytes, each a complete stored form.
  for (int dimension : {0, 1, 25}) {
    GvModel model(dimension);
    for (int i = 0; i < dimension; ++i) {
      model.set_mean(i, i * 0.5);
      model.set_variance(i, 1.0 / (i + 1));
    }
    seeds.push_back(
        SavedSeed([&](FileResource* file) { return model.Save(file); }));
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
  hmm::GvModel copied;
  if (copied.Load(file.get())) {
    double sum = 0;
    // Summing the variances reads every owned coefficient that a successful Load produced.
    for (int i = 0; i < copied.dimension(); ++i) sum += copied.variance(i);
    (void)sum;
  }
  // Load moved the position past the model, and LoadMapped must read the dimension again from the
  // start.
  file->Rewind();
  hmm::GvModel mapped;
  // The last variance lies 8 * (2 * dimension - 1) bytes into the mapped coefficients, the
  // farthest value the size check must cover.
  if (mapped.LoadMapped(file.get()) && mapped.dimension() > 0) {
    (void)mapped.variance(mapped.dimension() - 1);
  }
  return 0;
}
