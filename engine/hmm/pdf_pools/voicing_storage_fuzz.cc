// Loads the file as a voicing storage for state counts taken from its
// start (copied, or in place from memory) and reads every bit. The file is
// a count of states n (1 byte), n 16-bit PDF counts, then the storage.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/hmm/pdf_pools/voicing_storage.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> files;
  for (const std::vector<uint16_t>& counts :
       std::vector<std::vector<uint16_t>>{{3, 2}, {0, 0}, {40, 1, 7}}) {
    std::vector<std::vector<StandardF0Pdf>> records;
    for (uint16_t count : counts) records.emplace_back(count);
    if (!records[0].empty()) records[0].back().voiced = true;
    const uint8_t n = static_cast<uint8_t>(counts.size());
    VoicingStorage storage;
    storage.Build(records, counts.data(), n);
    files.push_back(SavedSeed([&](FileResource* file) {
      return file->Write(&n, 1, 1) == 1 &&
             file->Write(counts.data(), 2, n) == n && storage.Save(file);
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
  uint8_t n = 0;
  if (file->Read(&n, 1, 1) != 1) return 0;
  std::vector<uint16_t> counts(n);
  if (n != 0 && file->Read(counts.data(), 2, n) != n) return 0;
  VoicingStorage storage;
  if (!storage.Load(file.get(), counts.data(), n)) return 0;
  volatile bool sink = false;
  for (uint8_t s = 0; s < n; ++s) {
    for (uint32_t p = 0; p < counts[s]; ++p) {
      sink = sink ^ storage.IsVoiced(s, p);
    }
  }
  return 0;
}
