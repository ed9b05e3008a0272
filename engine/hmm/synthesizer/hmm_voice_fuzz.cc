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
#include "engine/hmm/synthesizer/abstract_voice_factory.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::unique_ptr<HmmVoice> Read(FileResource* file) {
  VoiceInfo info;
  if (info.ReadHeader(file) == VoiceInfo::kUnknown) return nullptr;
  std::unique_ptr<HmmVoice> voice = AbstractVoiceFactory::CreateVoice(file);
  if (voice == nullptr || !voice->Load(file, nullptr)) return nullptr;
  return voice;
}

template <typename Voice>
std::string ConvertedSeed(const HmmVoice& flexible) {
  Voice voice;
  if (!voice.ConvertFrom(flexible)) abort();
  return SavedSeed([&voice](FileResource* file) { return voice.Save(file); });
}

// The four variants of a small voice with mixed excitation.
std::vector<std::string> MakeSeeds() {
  hmm_test_voice::VoiceOptions options;
  options.states = 2;
  const std::string flexible_bytes =
      hmm_test_voice::FlexibleVoice(options).Render();
  MemoryFileResource file(flexible_bytes);
  const std::unique_ptr<HmmVoice> flexible = Read(&file);
  if (flexible == nullptr) abort();
  return {flexible_bytes, ConvertedSeed<Quantized16HmmVoice>(*flexible),
          ConvertedSeed<Quantized8HmmVoice>(*flexible),
          ConvertedSeed<BinaryHmmVoice>(*flexible)};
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
