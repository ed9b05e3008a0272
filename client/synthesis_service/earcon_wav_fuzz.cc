// Parses the input as an earcon WAVE file and, when it parses, converts it
// as the earcon store would and mixes it once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/synthesis_service/earcon_manager.h"
#include "client/synthesis_service/earcon_wav.h"
#include "engine/common/core/testing/fuzz_target.h"

namespace speech_client_synthesis_service {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> files;
  for (int channels : {1, 2}) {
    for (int rate : {8000, 44100}) {
      const int frames = 5;
      uint8_t header[44];
      WriteWavHeader(header, channels, rate, frames);
      std::string file(reinterpret_cast<char*>(header), 44);
      for (int i = 0; i < frames * channels; ++i) {
        file.push_back(static_cast<char>(i * 37));
        file.push_back(static_cast<char>(i * 11 - 60));
      }
      files.push_back(file);
    }
  }
  return files;
}

}  // namespace
}  // namespace speech_client_synthesis_service

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(
      *argc, *argv, speech_client_synthesis_service::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech_client_synthesis_service;
  EarconWav wav;
  if (!ParseEarconWav(data, size, &wav)) return 0;
  if (static_cast<size_t>(wav.frames()) * wav.channels > wav.samples.size()) {
    abort();
  }
  // Keep the conversion small: its cost grows with the rate ratio.
  if (wav.sample_rate < 4000 || wav.frames() > 100000) return 0;
  EarconManager manager(44100, 2, Threading().CreateMutex());
  const int index = manager.AddEarcon(wav.frames(), wav.samples.data(),
                                      wav.channels, wav.sample_rate);
  manager.Play(index);
  std::vector<int16_t> buffer(2 * 512);
  manager.Mix(buffer.data(), 512, 2);
  return 0;
}
