#include "engine/hmm/synthesizer/abstract_voice_factory.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/voice_file_sections.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {

namespace {

template <typename Voice>
std::unique_ptr<HmmVoice> NewVoice(
    std::shared_ptr<const PoleScalingPostfilter> scale_postfilter) {
  auto voice = std::make_unique<Voice>();
  voice->set_scale_postfilter(std::move(scale_postfilter));
  return voice;
}

}  // namespace

std::unique_ptr<HmmVoice> AbstractVoiceFactory::CreateVoice(
    FileResource* file,
    std::shared_ptr<const PoleScalingPostfilter> scale_postfilter) {
  const int64_t start = file->Tell();
  if (ReadLine(file) != MakeOpeningTag(kVoiceSection)) {
    LYRRA_LOG_ERROR("Invalid opening tag in HMM voice");
    return nullptr;
  }
  int type = kFlexible;
  if (ReadToken(file) == MakeOpeningTag(kCompressionSection)) {
    const std::string line = ReadLine(file);
    // The leading number counts, as atoi reads it; overflow saturates.
    const long value = std::strtol(line.c_str(), nullptr, 10);
    type = value < INT32_MIN ? INT32_MIN
                             : value > INT32_MAX ? INT32_MAX
                                                 : static_cast<int>(value);
    if (static_cast<unsigned>(type) > kMaxCompressionType) {
      LYRRA_LOG_ERROR("Invalid compression type: %d", type);
      return nullptr;
    }
    if (ReadToken(file) != MakeClosingTag(kCompressionSection)) {
      LYRRA_LOG_ERROR("Closing tag \"%s\" not found", kCompressionSection);
      return nullptr;
    }
  }
  file->Seek(0, start);
  switch (type) {
    case k16BitCompression:
      return NewVoice<Quantized16HmmVoice>(std::move(scale_postfilter));
    case k8BitCompression:
      return NewVoice<Quantized8HmmVoice>(std::move(scale_postfilter));
    case kLosslessBinary:
      return NewVoice<BinaryHmmVoice>(std::move(scale_postfilter));
    default:
      return NewVoice<StandardHmmVoice>(std::move(scale_postfilter));
  }
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
