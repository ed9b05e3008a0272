// Loads the file as each form of standard pool and reads every value. The
// file's first byte is the state count.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// The state count byte, then what `save` writes.
std::string Seed(uint8_t states,
                 const std::function<bool(FileResource*)>& save) {
  // The state count goes first so that the fuzz entry point reads it before any pool.
  return SavedSeed([&](FileResource* file) {
    return file->Write(&states, 1, 1) == 1 && save(file);
  });
}

std::vector<std::string> MakeSeeds() {
  StandardPdfPool pool;
  pool.dimension = 2;
  pool.pdfs.assign(3, std::vector<Gaussian>(2, Gaussian(2)));
  // State 1 keeps one PDF, so the saved counts differ between states.
  pool.pdfs[1].resize(1);
  StandardPdfPool durations;
  durations.dimension = 1;
  durations.pdfs.assign(3, std::vector<Gaussian>(2, Gaussian(1)));
  StandardF0PdfPool f0;
  f0.dimension = 3;
  f0.records.assign(3, std::vector<StandardF0Pdf>(2));
  for (auto& state : f0.records) {
    for (StandardF0Pdf& record : state) record.gaussian.resize(3);
  }
  // One voiced record makes the saved weights hold both 1/0 and 0/1 pairs.
  f0.records[0][1].voiced = true;
  // Dimension 3 lets this copy pass the GTD dimension check.
  StandardF0PdfPool gtd = f0;
  gtd.gtd = true;
  return ForBothResourceKinds({
      Seed(3, [&](FileResource* file) { return pool.Save(file, 3, false); }),
      Seed(3, [&](FileResource* file) { return durations.Save(file, 3, true); }),
      Seed(3, [&](FileResource* file) { return f0.Save(file, 3); }),
      Seed(3, [&](FileResource* file) { return gtd.Save(file, 3); }),
  });
}

// Touches every mean and variance so that each loaded value is read.
float Sum(const Gaussian& gaussian) {
  float sum = 0.0f;
  for (const GaussianPair& pair : gaussian) sum += pair.mean + pair.variance;
  return sum;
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
  uint8_t states = 0;
  // An input too short for the state count byte is skipped.
  if (file->Read(&states, 1, 1) != 1) return 0;

  // The volatile sink keeps the summed reads from being dropped.
  volatile float sink = 0.0f;
  for (bool duration : {false, true}) {
    file->Seek(0, 1);
    StandardPdfPool pool;
    // A failed load is allowed; only a successful one must meet the shape checks below.
    if (!pool.Load(file.get(), states, duration)) continue;
    // abort() reports a broken invariant to the fuzzer: one PDF list per state, and each Gaussian
    // sized to the pool's dimension (1 for the duration form).
    if (pool.pdfs.size() != states) abort();
    for (const auto& state : pool.pdfs) {
      for (const Gaussian& gaussian : state) {
        if (gaussian.size() != pool.dimension) abort();
        sink = sink + Sum(gaussian);
      }
    }
  }
  for (bool gtd : {false, true}) {
    file->Seek(0, 1);
    StandardF0PdfPool pool;
    if (!pool.Load(file.get(), states, gtd)) continue;
    if (pool.records.size() != states) abort();
    for (const auto& state : pool.records) {
      for (const StandardF0Pdf& record : state) {
        if (record.gaussian.size() != pool.dimension) abort();
        // `voiced` adds as 0 or 1.
        sink = sink + Sum(record.gaussian) + record.voiced;
      }
    }
  }
  return 0;
}
