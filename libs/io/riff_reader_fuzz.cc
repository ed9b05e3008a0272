// Reads WAVE files as 16-bit PCM and as mu-law: header, all samples, a range.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "libs/io/wave_io.h"

namespace speech {
namespace lyrra {
namespace {

// Seeds are the bytes WaveIO writes for the given type, rate and samples.
std::string SavedWave(int type, const std::vector<int16_t>& samples, int rate) {
  return SavedSeed([&](FileResource* file) {
    WaveIO io(type);
    return io.WriteWave(samples, rate, file);
  });
}

std::vector<std::string> MakeSeeds() {
  // The ramp runs from -15000 to 14900 in steps of 100, within int16 range.
  std::vector<int16_t> ramp(300);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = i * 100 - 15000;
  return ForBothResourceKinds({SavedWave(PCM16, {}, 16000),
                               SavedWave(PCM16, ramp, 22050),
                               SavedWave(ULAW8, ramp, 8000)});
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
  // Each type restarts at the beginning, because ReadWave expects the header at the file's
  // position.
  for (int type : {PCM16, ULAW8}) {
    file->Rewind();
    WaveIO io(type);
    std::vector<int16_t> samples;
    int rate;
    // A header this type rejects skips the range reads.
    if (!io.ReadWave(file.get(), &samples, &rate)) continue;
    // Passes the sample count as the byte budget, then reads three samples from the middle.
    io.ReadAllAudioData(static_cast<int>(samples.size()), &samples, file.get());
    io.ReadAudioData(static_cast<int>(samples.size() / 2), 3, &samples,
                     file.get());
  }
  return 0;
}
