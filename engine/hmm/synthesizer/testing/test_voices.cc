/*
 * Builds fixtures for the HMM synthesizer's tests. LoadStandardVoice renders a test-voice file
 * into memory, reads its header through VoiceInfo, then loads the voice from the same resource.
 * AddSegments and SegmentedOutput build context labels from each phone's neighbours and pad the
 * ends with "x" or "sil". SegmentedOutput also links each phoneme to its single segment as first
 * daughter.
 */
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
  // An unknown header rejects the file before any voice is built.
  if (info.ReadHeader(&resource) == VoiceInfo::kUnknown) return nullptr;
  auto voice = std::make_unique<hmm::StandardHmmVoice>();
  if (!voice->Load(&resource, nullptr)) return nullptr;
  return voice;
}

void AddSegments(const std::vector<std::string>& phones,
                 LinguisticUtterance* utterance) {
  for (size_t i = 0; i < phones.size(); ++i) {
    // For phones {a, b}, a gets "x^x-a+b=x" and b gets "x^a-b+x=x".
    const std::string left = i > 0 ? phones[i - 1] : "x";
    const std::string right = i + 1 < phones.size() ? phones[i + 1] : "x";
    utterance->phoneme_stream()->AppendNew()->features().SetString(
        "hmm_label", "x^" + left + "-" + phones[i] + "+" + right + "=x");
  }
}

std::unique_ptr<SynthesisOutput> SegmentedOutput(
    const std::vector<std::string>& phones) {
  auto output = std::make_unique<SynthesisOutput>();
  output->utterance = std::make_unique<LinguisticUtterance>();
  for (size_t i = 0; i < phones.size(); ++i) {
    // For phones {a, b}, a's segment gets "^sil-a+b=/N:a:" and b's gets "^a-b+sil=/N:b:".
    const std::string left = i > 0 ? phones[i - 1] : "sil";
    const std::string right = i + 1 < phones.size() ? phones[i + 1] : "sil";
    LinguisticItem* phoneme = output->utterance->phoneme_stream()->AppendNew();
    phoneme->features().SetString("name", phones[i]);
    LinguisticItem* segment =
        output->utterance->specification_stream()->AppendNew();
    segment->features().SetString("name", phones[i]);
    segment->features().SetString(
        "hmm_label", "^" + left + "-" + phones[i] + "+" + right + "=/N:" +
                         phones[i] + ":");
    phoneme->SetFirstDaughter(segment);
  }
  return output;
}

}  // namespace testing_voices
}  // namespace lyrra
}  // namespace speech
