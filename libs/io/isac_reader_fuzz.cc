// Reads iSAC containers and frame streams: the header and all its samples,
// the whole stream within a byte budget and to the end of the file, and
// range reads that skip, pre-decode and take held frames.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "libs/io/wave_io.h"

namespace speech {
namespace lyrra {
namespace {

std::string SavedContainer(int type, int n) {
  std::vector<int16_t> samples(n);
  for (int i = 0; i < n; ++i) {
    samples[i] = static_cast<int16_t>(4000 * std::sin(i * 0.07));
  }
  return SavedSeed([&](FileResource* file) {
    WaveIO io(type);
    return io.WriteWave(samples, 16000, file);
  });
}

std::vector<std::string> MakeSeeds() {
  return ForBothResourceKinds({SavedContainer(ISAC_18kbps, 0),
                               SavedContainer(ISAC_24kbps, 481),
                               SavedContainer(ISAC_30kbps, 2400)});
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
  WaveIO io(ISAC_24kbps);
  std::vector<int16_t> samples;
  int rate;
  io.ReadWave(file.get(), &samples, &rate);
  const int stream_bytes = static_cast<int>(size) - 1 - IsacCodec::kHeaderBytes;
  if (file->Seek(0, IsacCodec::kHeaderBytes)) {
    io.ReadAllAudioData(stream_bytes, &samples, file.get());
    io.ReadAllAudioData(-1, &samples, file.get());
    io.ReadAudioData(500, 500, &samples, file.get());
    io.ReadAudioData(900, 600, &samples, file.get());
    io.ReadAudioData(0, 2000, &samples, file.get());
  }
  return 0;
}
