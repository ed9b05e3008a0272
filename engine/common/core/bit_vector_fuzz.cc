// Loads the file as a BitVector (copied, and in place from memory) and as a
// BitMatrix, and reads every bit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/bit_matrix.h"
#include "engine/common/core/bit_vector.h"
#include "engine/common/core/testing/fuzz_target.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> files;
  for (const char* bits : {"", "1", "10110", "0101010101010101010101010101010",
                           "01010101010101010101010101010101011"}) {
    const BitVector vector{std::string(bits)};
    files.push_back(
        SavedSeed([&](FileResource* file) { return vector.Save(file); }));
  }
  BitMatrix matrix;
  matrix.Resize(5, 13);
  matrix.SetBit(0, 0);
  matrix.SetBit(4, 12);
  matrix.SetBit(2, 7);
  files.push_back(
      SavedSeed([&](FileResource* file) { return matrix.Save(file); }));
  return ForBothResourceKinds(files);
}

// The bits as a text, which reads each of them.
void ReadBits(const BitVector& vector) {
  if (vector.ToString().size() != vector.size()) abort();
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

  BitVector copied;
  if (copied.Load(file.get())) ReadBits(copied);

  file->Rewind();
  BitVector mapped;
  if (mapped.LoadMapped(file.get())) {
    ReadBits(mapped);
    // Changing a mapped vector copies its words first.
    mapped.Resize(mapped.size() + 1, true);
    ReadBits(mapped);
  }

  file->Rewind();
  BitMatrix matrix;
  if (matrix.Load(file.get())) {
    // By cell, so that many rows of no columns take no time.
    const uint64_t cells = uint64_t{matrix.rows()} * matrix.columns();
    uint64_t set = 0;
    for (uint64_t i = 0; i < cells; ++i) {
      set += matrix.GetBit(i / matrix.columns(), i % matrix.columns());
    }
    if (set > cells) abort();
  }
  return 0;
}
