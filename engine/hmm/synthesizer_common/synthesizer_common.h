// SynthesizerCommon: the base of the two HMM synthesizers. It runs the
// front end, loads the voice file and hands synthesis to an HmmVoice; a
// derived synthesizer only says which voice object a voice file becomes
// (CreateVoice).
//
// Speaker transforms come from the request's markup transform (its
// hmm_xforms); one made for another voice, of another type or not inverted
// is logged, warned about and not applied.

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_SYNTHESIZER_COMMON_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_SYNTHESIZER_COMMON_H_

#include <cstdint>
#include <memory>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/synthesizer/synthesizer.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

class SynthesizerCommon : public Synthesizer {
 public:
  SynthesizerCommon() = default;
  explicit SynthesizerCommon(TreeMap* params) { set_params(params); }
  ~SynthesizerCommon() override;

  // SynthesizeWordIds, then ConvertToUnits with n-best 1.
  bool Synthesize(SynthesisOutput* output) override;
  // The voice's whole-utterance synthesis, with valid speaker transforms.
  bool GenerateWaveform(SynthesisOutput* output) override;
  // The voice's state for the output's utterance; null on failure.
  std::unique_ptr<SynthesisState> StartStreaming(
      SynthesisOutput* output) override;
  int StreamNextBuffer(SynthesisOutput* output, int16_t* buffer, int capacity,
                       SynthesisState* state) override;
  bool GenerateOutputInfo(const SynthesisOutput& output,
                          output_info::Utterance* info) override;
  // A new empty wave handle and parameter track; the models are chosen
  // when synthesis starts, so the other arguments are not used. True.
  bool ConvertToUnits(SynthesisOutput* output, int n_best,
                      const LinguisticUtterance* prosody_reference,
                      const LinguisticUtterance* prosody_input) override;
  // The voice's rate; -1 without a voice.
  int SampleRate() const override;
  // Header line, CreateVoice, then the voice's Load. On failure the voice
  // held before stays only when CreateVoice failed.
  bool LoadVoice(FileResource* voice_file) override;

  // A new, not yet loaded voice of this synthesizer's kind for the file
  // positioned after its header line; null, logged by the factory.
  virtual std::unique_ptr<HmmVoice> CreateVoice(FileResource* voice_file) = 0;

  // Replaces (and frees) the voice held.
  void SetVoice(std::unique_ptr<HmmVoice> voice) { voice_ = std::move(voice); }
  const HmmVoice* voice() const { return voice_.get(); }

  // The output's hmm_xforms; null without output, transform or field.
  static const SpeakerTransformsProto* GetSpeakerTransforms(
      const SynthesisOutput* output);
  // Checksum, type and inversion of the transforms against the voice;
  // logs the first mismatch.
  bool ValidateTransform(const SpeakerTransformsProto& transforms) const;

 private:
  // The output's transforms when valid, else null (warning logged).
  const SpeakerTransformsProto* UsableTransforms(
      const SynthesisOutput* output) const;

  std::unique_ptr<HmmVoice> voice_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_SYNTHESIZER_COMMON_H_
