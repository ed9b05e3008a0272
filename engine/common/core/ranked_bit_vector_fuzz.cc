// Loads a RankedBitVector in place and ranks and selects over all of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/ranked_bit_vector.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace speech {
namespace lyrra {
namespace {

// Builds an n-bit vector with every step-th bit set from bit 0, then saves it as a seed. The step
// must be nonzero or the loop never ends.
std::string SavedVector(uint32_t n, uint32_t step) {
  RankedBitVector vector;
  vector.Resize(n, false);
  for (uint32_t i = 0; i < n; i += step) vector.Set(i);
  vector.BuildIndex();
  return SavedSeed([&](FileResource* file) { return vector.Save(file); });
}

// The sizes cover empty, a single bit, two words, exactly one block, just past a block and four
// blocks.
std::vector<std::string> MakeSeeds() {
  return {SavedVector(0, 1),   SavedVector(1, 1),   SavedVector(40, 3),
          SavedVector(256, 2), SavedVector(300, 1), SavedVector(1000, 7)};
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// Only inputs that LoadMapped accepts reach the queries; everything else is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  // Declared before the vector, so it is destroyed after it. The vector reads its words and index
  // inside this buffer.
  MemoryFileResource file(
      std::string(reinterpret_cast<const char*>(data), size));
  RankedBitVector vector;
  if (!vector.LoadMapped(&file)) return 0;
  const uint32_t n = vector.size();
  // Ranks every position, including size() itself.
  for (uint32_t p = 0; p <= n; ++p) vector.Rank(p);
  // One past the largest possible count too, which finds nothing.
  for (uint32_t i = 0; i <= n + 1; ++i) {
    // A select that finds its bit must answer at most n, the position just past the last bit, even
    // when the ranks are garbage.
    const uint32_t one = vector.Select1(i);
    const uint32_t zero = vector.Select0(i);
    if (i > 0 && one != RankedBitVector::kNotFound && one > n) abort();
    if (i > 0 && zero != RankedBitVector::kNotFound && zero > n) abort();
  }
  return 0;
}
