// Loads a ScaledDistanceMatrix in place and reads every pair.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/core/scaled_distance_matrix.h"
#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace speech {
namespace lyrra {
namespace {

// Builds a seed file from an allocated matrix whose byte i is the quantized i * 0.37, written
// through SavedSeed.
std::string SavedMatrix(uint32_t items, float scale) {
  ScaledDistanceMatrix matrix;
  matrix.set_scale(scale);
  matrix.Allocate(items);
  for (uint32_t i = 0; i < matrix.byte_count(); ++i) {
    matrix.mutable_bytes()[i] = matrix.Quantize(i * 0.37f);
  }
  return SavedSeed([&](FileResource* file) { return matrix.Save(file); });
}

std::vector<std::string> MakeSeeds() {
  // The seeds cover zero and one item (no pair bytes), the smallest matrix with a pair, and 40
  // items at scale 0. With scale 0 Quantize rounds the value itself, so the later bytes clamp to
  // 255.
  return {SavedMatrix(0, 1.0f), SavedMatrix(1, 2.0f), SavedMatrix(2, 10.0f),
          SavedMatrix(5, 2.5f), SavedMatrix(40, 0.0f)};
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
  MemoryFileResource file(
      std::string(reinterpret_cast<const char*>(data), size));
  ScaledDistanceMatrix matrix;
  // Inputs the loader refuses end here. MemoryFileResource supplies the in-memory resource that
  // LoadMapped requires.
  if (!matrix.LoadMapped(&file)) return 0;
  const uint32_t n = matrix.item_count();
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = i + 1; j < n; ++j) {
      const uint32_t index = matrix.PairIndex(i, j);
      // Every index with i < j < n must fall inside the loaded bytes; abort reports any that does
      // not to the fuzzer.
      if (index >= matrix.byte_count()) abort();
      sum += matrix.bytes()[index];
    }
  }
  return sum == 0xFFFFFFFFu;  // keeps the reads
}
