/*
 * Drives the shared embedded excitation core over a streaming cosine generator, feeding it F0s by
 * push and one aperiodicity row per frame from the excitation stream. GenerateFirstFrames starts
 * the utterance, pushes the initial F0s and primes the stream. GenerateFrame then advances the
 * stream to frame_ and pushes the newest F0 after each frame is made. frame_ counts made frames
 * and gives the stream's row index.
 */
#include "engine/hmm/embedded_synthesizer/cosine_embedded_mixed_excitation.h"

#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/hmm/embedded_synthesizer/aperiodic_mixed_excitation.h"

namespace speech {
namespace lyrra {

// Explicit instantiation matching the header's extern template, so files including the header use
// this one copy of the core.
template class EmbeddedExcitationCore<hmm::embedded::StreamingCosineSource>;

namespace hmm {
namespace embedded {

bool CosineEmbeddedMixedExcitation::Initialize(const HmmVoice& voice) {
  frame_ = 0;
  core_ = std::make_unique<EmbeddedMeCore>(voice.GetFramePeriod(),
                                           voice.GetSampleRate());
  return core_->Initialize();
}

uint32_t CosineEmbeddedMixedExcitation::initial_f0_count() const {
  // Without an initialised core the count is 0, and GenerateFirstFrames then skips the size and
  // band checks and pushes nothing.
  if (core_ == nullptr || !core_->initialized()) return 0;
  // Worked example: a span of 128 with 48 filter taps gives period 80, and ceil(128 / 80) = 2, so
  // 5 F0s are wanted.
  const float period = static_cast<float>(core_->span() - kBandFilterLength);
  const uint32_t k = static_cast<uint32_t>(
      std::ceil(static_cast<float>(core_->span()) / period));
  return k + 3;
}

bool CosineEmbeddedMixedExcitation::GenerateFirstFrames(
    const SynthesisControlParams& control, EmbeddedParameterStreams* streams,
    const std::vector<float>& f0s, float* frame) {
  const uint32_t frames =
      static_cast<uint32_t>(streams->excitation_pdfs.size());
  if (core_ == nullptr) return false;
  core_->StartUtterance(nullptr, frames);
  const uint32_t count = initial_f0_count();
  if (count != 0 && f0s.size() != count) {
    // Both sizes are logged one lower than their real values.
    LYRRA_LOG_ERROR("Invalid size of F0 excitation buffer: %d <-> %d",
                    static_cast<int>(f0s.size()) - 1,
                    static_cast<int>(count) - 1);
    return false;
  }
  if (count != 0 && !CheckExcitationBands(*streams, core_->num_bands())) {
    return false;
  }
  StreamingCosineExcitationGenerator* generator = core_->generator();
  for (uint32_t i = 0; i < count; ++i) generator->PushF0(f0s[i]);
  core_->set_linear_aperiodicities(control.use_linear_ap);
  RlsMlParameterStream& stream = streams->excitation;
  PrimeStream(control.use_gv, streams->voicing, streams->excitation_pdfs,
              true, &stream);
  // When count is 0 the core gets no aperiodicity row.
  const bool made = core_->GenerateFrame(
      count != 0 ? stream.output.data() : nullptr, frame);
  // The last initial F0 is pushed a second time, after frame 0 is made.
  if (count != 0) generator->PushF0(f0s[count - 1]);
  if (!made) {
    LYRRA_LOG_ERROR("Failed to generate first frame of excitation");
    return false;
  }
  ++frame_;
  return true;
}

bool CosineEmbeddedMixedExcitation::GenerateFrame(
    const SynthesisControlParams& control, EmbeddedParameterStreams* streams,
    float f0, float* frame) {
  RlsMlParameterStream& stream = streams->excitation;
  // Before StartUtterance the stream is not advanced, the core gets no aperiodicity row, and f0 is
  // not pushed.
  const bool ready = core_ != nullptr && core_->utterance_set();
  if (ready) {
    AdvanceStream(control.use_gv, streams->voicing, streams->excitation_pdfs,
                  frame_, true, &stream);
  }
  const bool made = core_ != nullptr &&
                    core_->GenerateFrame(ready ? stream.output.data() : nullptr,
                                         frame);
  // The push comes after the frame is made, so f0 first affects the next call.
  if (ready) core_->generator()->PushF0(f0);
  if (!made) {
    LYRRA_LOG_ERROR("Failed to generate frame #%d of excitation",
                    static_cast<int>(frame_));
    return false;
  }
  ++frame_;
  return true;
}

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
