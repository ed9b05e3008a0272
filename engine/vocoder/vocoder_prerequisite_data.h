// Tables a vocoder needs that depend only on the voice's sample rate,
// prepared once when the voice header is loaded.

#ifndef ENGINE_VOCODER_VOCODER_PREREQUISITE_DATA_H_
#define ENGINE_VOCODER_VOCODER_PREREQUISITE_DATA_H_

#include "engine/vocoder/mel_warper.h"

namespace speech {
namespace lyrra {
namespace hmm {

class VocoderPrerequisiteData {
 public:
  VocoderPrerequisiteData() = default;
  VocoderPrerequisiteData(const VocoderPrerequisiteData&) = delete;
  VocoderPrerequisiteData& operator=(const VocoderPrerequisiteData&) = delete;
  virtual ~VocoderPrerequisiteData() = default;

  virtual bool Initialize(float sample_rate) = 0;
};

}  // namespace hmm

// The sinusoidal vocoder's data: its mel warper.
template <typename T>
class SonellPrerequisiteData;

template <>
class SonellPrerequisiteData<float> : public hmm::VocoderPrerequisiteData {
 public:
  // Logs "condition failed: mel_warper_.Initialize(sample_rate)" on failure.
  bool Initialize(float sample_rate) override;

  const MelWarper& mel_warper() const { return mel_warper_; }

 private:
  MelWarper mel_warper_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_VOCODER_PREREQUISITE_DATA_H_
