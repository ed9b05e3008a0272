// Loads the file as each quantised pool kind (copied, or in place from
// memory) and decodes every Gaussian and voicing bit. The file's first two
// bytes are the state count.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/pdf_pools/pool_test_reads.h"
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Builds a seed laid out as LLVMFuzzerTestOneInput reads it: a two-byte state count followed by
// the pool's Save output.
template <typename Pool>
std::string Seed(const Pool& pool, uint16_t states) {
  return SavedSeed([&](FileResource* file) {
    return file->Write(&states, 2, 1) == 1 && pool.Save(file, states);
  });
}

// Three states of 1, 2 and 3 PDFs with dimension 2, and one voiced record. The plain pool reuses
// the F0 Gaussians. Aborts if any encode fails.
std::vector<std::string> MakeSeeds() {
  StandardF0PdfPool source;
  source.dimension = 2;
  source.records.resize(3);
  for (int s = 0; s < 3; ++s) {
    source.records[s].resize(s + 1);
    for (StandardF0Pdf& record : source.records[s]) {
      record.gaussian = {{float(s), 0.5f}, {1.0f, float(s) / 4}};
    }
  }
  source.records[1][0].voiced = true;
  StandardPdfPool plain;
  plain.dimension = 2;
  for (const auto& state : source.records) {
    plain.pdfs.emplace_back();
    for (const StandardF0Pdf& record : state) {
      plain.pdfs.back().push_back(record.gaussian);
    }
  }
  QuantizedPdfPool<uint16_t> wide;
  QuantizedPdfPool<uint8_t> narrow;
  QuantizedF0PdfPool<uint16_t> wide_f0;
  QuantizedF0PdfPool<uint8_t> narrow_f0;
  if (!wide.Encode(plain) || !narrow.Encode(plain) ||
      !wide_f0.Encode(source) || !narrow_f0.Encode(source)) {
    abort();
  }
  return ForBothResourceKinds({Seed(wide, 3), Seed(narrow, 3),
                               Seed(wide_f0, 3), Seed(narrow_f0, 3)});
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
  // Inputs shorter than two bytes are ignored.
  uint16_t states = 0;
  if (file->Read(&states, 2, 1) != 1) return 0;

  // Writing the sums to a volatile keeps every decoded value actually read.
  volatile float sink = 0.0f;
  {
    QuantizedPdfPool<uint16_t> pool;
    if (pool.Load(file.get(), states)) sink = sink + SumOfValues(pool);
  }
  // Each pool kind starts again just after the state count, wherever the previous Load stopped.
  file->Seek(0, 2);
  {
    QuantizedPdfPool<uint8_t> pool;
    if (pool.Load(file.get(), states)) sink = sink + SumOfValues(pool);
  }
  file->Seek(0, 2);
  {
    QuantizedF0PdfPool<uint16_t> pool;
    if (pool.Load(file.get(), states)) {
      sink = sink + SumOfValues(pool) + VoicedCount(pool);
    }
  }
  file->Seek(0, 2);
  {
    QuantizedF0PdfPool<uint8_t> pool;
    if (pool.Load(file.get(), states)) {
      sink = sink + SumOfValues(pool) + VoicedCount(pool);
    }
  }
  return 0;
}
