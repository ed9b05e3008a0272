#include "engine/hmm/synthesizer/testing/test_voices.h"

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/synthesizer/voice_info.h"

namespace speech {
namespace lyrra {
namespace testing_voices {

std::unique_ptr<hmm::StandardHmmVoice> LoadStandardVoice(
    const hmm_test_voice::BaseVoiceFile& file) {
  MemoryFileResource resource(file.Render());
  VoiceInfo info;
  if (info.ReadHeader(&resource) == VoiceInfo::kUnknown) return nullptr;
  auto voice = std::make_unique<hmm::StandardHmmVoice>();
  if (!voice->Load(&resource, nullptr)) return nullptr;
  return voice;
}

void AddSegments(const std::vector<std::string>& phones,
                 LinguisticUtterance* utterance) {
  for (size_t i = 0; i < phones.size(); ++i) {
    const std::string left = i > 0 ? phones[i - 1] : "x";
    const std::string right = i + 1 < phones.size() ? phones[i + 1] : "x";
    utterance->phoneme_stream()->AppendNew()->features().SetString(
        "hmm_label", "x^" + left + "-" + phones[i] + "+" + right + "=x");
  }
}

}  // namespace testing_voices
}  // namespace lyrra
}  // namespace speech
