// Reads composite audio files, then every entry's waveform, track, first
// and last pitch mark, and compares the file with itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/unit_selection/audio/composite_audio.h"
#include "tools/us_test_voice/recordings.h"
#include "tools/us_test_voice/test_voice_files.h"

namespace speech {
namespace lyrra {
namespace {

// The test voice's files over two recordings each, to keep inputs small.
std::vector<std::string> MakeSeeds() {
  std::vector<std::string> files;
  for (const us_test_voice::CafFileSpec& spec : us_test_voice::TestCafFiles()) {
    std::vector<us_test_voice::Recording> recordings =
        us_test_voice::MakeRecordings(spec.sample_rate);
    recordings.resize(2);
    files.push_back(us_test_voice::LayOutCaf(spec.version, spec.coding,
                                             spec.rate_code, recordings)
                        .Render());
  }
  return ForBothResourceKinds(files);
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
  CompositeAudio audio;
  if (!audio.Read(file.get())) return 0;
  const int count = static_cast<int>(audio.entries().size());
  for (int id = 0; id < count; ++id) {
    const CompositeAudioEntry& entry = audio.entries()[id];
    audio.GetWave(id);
    audio.GetTrack(id);
    audio.ReadPitchmark(id, 0);
    audio.ReadPitchmark(
        id, static_cast<int>((entry.vuv_offset - entry.pm_offset) / 4) - 1);
  }
  audio.Compare(audio, true);
  return 0;
}
