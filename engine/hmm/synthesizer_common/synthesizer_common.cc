/*
 * Gives both HMM synthesizers their shared path. Front-end output goes to the loaded HmmVoice,
 * either as a whole (GenerateWaveform) or in buffers (StartStreaming, then StreamNextBuffer). The
 * request's speaker transforms are passed on only when ValidateTransform accepts them. LoadVoice
 * must succeed first, because the synthesis calls dereference voice_ without a check.
 */
#include "engine/hmm/synthesizer_common/synthesizer_common.h"

#include <utility>

#include "engine/common/core/logger.h"
#include "engine/synthesizer/output_info_builder.h"
#include "engine/synthesizer/voice_info.h"

namespace speech {
namespace lyrra {
namespace hmm {

SynthesizerCommon::~SynthesizerCommon() { voice_.reset(); }

bool SynthesizerCommon::Synthesize(SynthesisOutput* output) {
  if (!SynthesizeWordIds(output)) return false;
  // ConvertToUnits ignores its arguments, so the n-best of 1 has no effect on the result.
  return ConvertToUnits(output, 1, nullptr, nullptr);
}

const SpeakerTransformsProto* SynthesizerCommon::GetSpeakerTransforms(
    const SynthesisOutput* output) {
  if (output == nullptr || output->transform == nullptr ||
      !output->transform->has_hmm_xforms()) {
    return nullptr;
  }
  return &output->transform->hmm_xforms();
}

bool SynthesizerCommon::ValidateTransform(
    const SpeakerTransformsProto& transforms) const {
  // The checks run in order and stop at the first failure, so at most one error is logged per
  // transform set.
  if (transforms.voice_checksum() != voice_->checksum()) {
    LYRRA_LOG_ERROR(
        "Voice and supplied transform mismatch (transform checksum: %x, "
        "voice checksum: %x)!",
        transforms.voice_checksum(), voice_->checksum());
    return false;
  }
  if (transforms.xform_type() != TRANSFORM_CMLLR_MEANCOV) {
    LYRRA_LOG_ERROR("Transform type %d is currently unsupported!",
                    static_cast<int>(transforms.xform_type()));
    return false;
  }
  if (!transforms.inverted_blocks()) {
    LYRRA_LOG_ERROR("Transform matrixes should be inverted!");
    return false;
  }
  return true;
}

const SpeakerTransformsProto* SynthesizerCommon::UsableTransforms(
    const SynthesisOutput* output) const {
  const SpeakerTransformsProto* transforms = GetSpeakerTransforms(output);
  // A missing transform is not an error: null passes through with no warning.
  if (transforms != nullptr && !ValidateTransform(*transforms)) {
    LYRRA_LOG_WARNING("Invalid transform. Not applying");
    return nullptr;
  }
  return transforms;
}

bool SynthesizerCommon::GenerateWaveform(SynthesisOutput* output) {
  return voice_->Synthesize(params(), UsableTransforms(output), output);
}

std::unique_ptr<SynthesisState> SynthesizerCommon::StartStreaming(
    SynthesisOutput* output) {
  return voice_->InitializeSynthesis(params(), UsableTransforms(output),
                                     output->utterance.get());
}

int SynthesizerCommon::StreamNextBuffer(SynthesisOutput* output,
                                        int16_t* buffer, int capacity,
                                        SynthesisState* state) {
  return voice_->SynthesizeNextBuffer(output, buffer, capacity, state);
}

bool SynthesizerCommon::GenerateOutputInfo(const SynthesisOutput& output,
                                           output_info::Utterance* info) {
  return OutputInfoBuilder::Build(output, info);
}

bool SynthesizerCommon::ConvertToUnits(SynthesisOutput* output, int,
                                       const LinguisticUtterance*,
                                       const LinguisticUtterance*) {
  // Replaces any wave and track left over from an earlier call.
  output->wave.reset(new SharedWaveData);
  output->parameter_track.reset(new Track);
  return true;
}

int SynthesizerCommon::SampleRate() const {
  return voice_ == nullptr ? -1 : voice_->GetSampleRate();
}

bool SynthesizerCommon::LoadVoice(FileResource* voice_file) {
  VoiceInfo info(VoiceInfo::kUnknown);
  // ReadHeader leaves the file just past the header line, where CreateVoice and Load then read;
  // for a 10-character header plus CRLF that is offset 12.
  if (info.ReadHeader(voice_file) == VoiceInfo::kUnknown) {
    LYRRA_LOG_ERROR("Cannot determine voice type");
    return false;
  }
  std::unique_ptr<HmmVoice> voice = CreateVoice(voice_file);
  if (voice == nullptr) return false;
  if (!voice->Load(voice_file, nullptr)) {
    LYRRA_LOG_ERROR("Failed to load HMM voice");
    // The old voice is dropped too, so SampleRate then reports -1; the failed new voice is freed
    // when the local goes out of scope.
    voice_.reset();
    return false;
  }
  SetVoice(std::move(voice));
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
