// Loads the file as a lossless pool and as a lossless log-F0 pool (copied,
// or in place from memory) and reads every value and voicing bit. The
// file's first two bytes are the state count.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "engine/hmm/pdf_pools/pool_test_reads.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> files;
  for (uint16_t states : {1, 2, 3}) {
    StandardF0PdfPool source;
    source.dimension = 2;
    source.records.assign(states, std::vector<StandardF0Pdf>(3));
    for (auto& state : source.records) {
      for (StandardF0Pdf& record : state) record.gaussian.resize(2);
    }
    source.records[0][2].voiced = true;
    LosslessF0PdfPool pool;
    pool.Build(source);
    files.push_back(SavedSeed([&](FileResource* file) {
      return file->Write(&states, 2, 1) == 1 && pool.Save(file, states);
    }));
  }
  return ForBothResourceKinds(files);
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
  using namespace speech::lyrra::hmm;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  uint16_t states = 0;
  if (file->Read(&states, 2, 1) != 1) return 0;

  volatile float sink = 0.0f;
  {
    LosslessPdfPool pool;
    if (pool.Load(file.get(), states)) sink = sink + SumOfValues(pool);
  }
  file->Seek(0, 2);
  LosslessF0PdfPool f0;
  if (f0.Load(file.get(), states)) {
    sink = sink + SumOfValues(f0) + VoicedCount(f0);
  }
  return 0;
}
