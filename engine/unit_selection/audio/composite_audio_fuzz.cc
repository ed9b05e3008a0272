// Reads composite audio files, then every entry's waveform, track, first
// and last pitch mark, compares the file with itself, and reads units that
// the input's last bytes locate, with and without context.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/tree_map.h"
#include "engine/unit_selection/audio/audio_collection.h"
#include "engine/unit_selection/audio/composite_audio.h"
#include "tools/us_test_voice/recordings.h"
#include "tools/us_test_voice/test_voice_files.h"
#include "tools/us_test_voice/units.h"

namespace speech {
namespace lyrra {
namespace {

// The test voice's files over two recordings each, to keep inputs small.
std::vector<std::string> MakeSeeds() {
  std::vector<std::string> files;
  for (const us_test_voice::TestCafKind& kind : us_test_voice::TestCafFiles()) {
    std::vector<us_test_voice::Recording> recordings =
        us_test_voice::MakeRecordings(kind.sample_rate);
    recordings.resize(2);
    std::string file = us_test_voice::LayOutCaf(kind.version, kind.coding,
                                                kind.rate_code, recordings)
                           .Render();
    // Trailing bytes that locate the recordings' units, as ReadUnits takes
    // them; the reader ignores them.
    std::vector<us_test_voice::Unit> units =
        us_test_voice::MakeUnits(recordings);
    units.resize(std::min<size_t>(units.size(), 8));
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
      const int16_t values[4] = {static_cast<int16_t>(unit->start_pm),
                                 static_cast<int16_t>(unit->num_pm_to_mid),
                                 static_cast<int16_t>(unit->num_pm_to_end),
                                 static_cast<int16_t>(unit->filename_id)};
      file.append(reinterpret_cast<const char*>(values), sizeof(values));
    }
    files.push_back(file);
  }
  return ForBothResourceKinds(files);
}

// Units located by groups of four 16-bit values from the input's end (start
// mark, middle distance, mark count, entry); a negative middle distance
// leaves it out.
void ReadUnits(const CompositeAudio& audio, const uint8_t* data, size_t size) {
  constexpr size_t kUnitBytes = 8;
  constexpr int kUnits = 8;
  std::unique_ptr<AudioCollection> collection =
      CreateCompositeAudioCollection(&audio);
  WaveIO wave_io;
  for (int k = 0; k < kUnits && (k + 1) * kUnitBytes <= size; ++k) {
    int16_t values[4];
    std::memcpy(values, data + size - (k + 1) * kUnitBytes, kUnitBytes);
    TreeMap features;
    features.SetInt("start_pm", values[0]);
    if (values[1] >= 0) features.SetInt("num_pm_to_mid", values[1]);
    features.SetInt("num_pm_to_end", values[2]);
    features.SetInt("filename_id", values[3]);
    UnitAudio unit;
    BindUnitAudioFeatures(&unit, &features, "");
    const int context = k % 2 == 0 ? 0 : 160;
    unit.extra_samples_start.resize(context);
    unit.extra_samples_end.resize(context);
    if (collection->ReadUnitAudio(&unit, &wave_io)) unit.IsValid();
    collection->ReadUnitAudioInfo(&unit);
  }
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
  ReadUnits(audio, data, size);
  return 0;
}
