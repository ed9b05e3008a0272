// Loads track files and the string form of tracks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace {

// The seeds cover the same 3-frame, 2-channel track saved as a file with voicing on and again with
// it off, both passed through ForBothResourceKinds, plus its binary-string form.
std::vector<std::string> MakeSeeds() {
  Track track;
  track.Resize(3, 2);
  track.SetUniformTimes(0.005f, 0);
  track.value(1, 1) = 2.5f;
  track.voicing(2) = false;
  std::vector<std::string> files = {
      SavedSeed([&track](FileResource* f) { return track.SaveBinary(f); })};
  // The second file is saved from the same track after voicing is switched off, so the two file
  // seeds differ only in that setting.
  track.set_voicing_enabled(false);
  files.push_back(
      SavedSeed([&track](FileResource* f) { return track.SaveBinary(f); }));
  std::vector<std::string> seeds = ForBothResourceKinds(files);
  std::string text;
  // The string seed is taken from the track in its final state, with voicing disabled.
  track.ToBinaryString(&text);
  seeds.push_back(text);
  return seeds;
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// Each input is read two ways: as a file resource when ResourceForFuzzInput makes one, and as a
// binary string. Whatever parses is written back out, so the writers also run on every value the
// readers accept.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file != nullptr) {
    Track track;
    // The ASCII text is discarded; the call only runs the writer.
    if (track.Load(file.get())) track.ToAsciiString();
  }
  Track from_string;
  if (from_string.FromBinaryString(
          std::string(reinterpret_cast<const char*>(data), size))) {
    std::string again;
    from_string.ToBinaryString(&again);
  }
  return 0;
}
