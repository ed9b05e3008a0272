// Reads a full HMM voice file from memory as the synthesizer does: header
// line, voice factory, then the variant's Load.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::unique_ptr<HmmVoice> Read(FileResource* file) {
  VoiceInfo info;
  if (info.ReadHeader(file) == VoiceInfo::kUnknown) return nullptr;
  std::unique_ptr<HmmVoice> voice = HmmVoiceFactory::CreateVoice(file);
  if (voice == nullptr || !voice->Load(file, nullptr)) return nullptr;
  return voice;
}

// The tool's four variants of a small voice with mixed excitation.
std::vector<std::string> MakeSeeds() {
  hmm_test_voice::VoiceOptions options;
  options.states = 2;
  std::vector<std::string> seeds;
  for (int type = 0; type <= 3; ++type) {
    const std::string bytes = hmm_test_voice::VoiceOfType(options, type).Render();
    MemoryFileResource file(bytes);
    if (Read(&file) == nullptr) abort();
    seeds.push_back(bytes);
  }
  return seeds;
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
  MemoryFileResource file(
      std::string(reinterpret_cast<const char*>(data), size));
  hmm::Read(&file);
  return 0;
}
