/*
 * Drives a mixed-excitation generator frame by frame from an aperiodicity parameter stream.
 * Initialize builds the generator and counts the bands for the sample rate. GenerateFirstFrames
 * must come next: it checks the stream width, primes the stream, sizes the aperiodicity and f0
 * buffers and runs the generator once over all frames. Each GenerateFrame then advances the
 * stream, writes into those buffers and lets the generator produce frame frame_.
 */
#include "engine/hmm/embedded_synthesizer/aperiodic_mixed_excitation.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/hmm/dsp/ap_bands.h"
#include "engine/hmm/dsp/ap_converter.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {
namespace {

int ServerApType(const SynthesisControlParams& control) {
  return control.use_linear_ap ? dsp::me::kBandLinear : dsp::me::kBandDb;
}

}  // namespace

bool CheckExcitationBands(const EmbeddedParameterStreams& streams,
                          int bands) {
  if (streams.excitation.static_dimension >= bands) return true;
  LYRRA_LOG_ERROR("Mixed excitation stream of %d values for %d bands",
                  streams.excitation.static_dimension, bands);
  return false;
}

bool AperiodicMixedExcitation::Initialize(const HmmVoice& voice) {
  frame_ = 0;
  generator_ =
      std::make_unique<dsp::me::MeApExcitation>(voice.GetSampleRate());
  dsp::me::ApBands bands(voice.GetSampleRate());
  // If the band setup fails the count is 0, and CheckExcitationBands then accepts any stream.
  num_bands_ = bands.Initialize() ? bands.num_bands() : 0;
  if (!generator_->Initialize(false)) {
    LYRRA_LOG_ERROR("Failed to initialize mixed excitation");
    return false;
  }
  return true;
}

bool AperiodicMixedExcitation::GenerateFirstFrames(
    const SynthesisControlParams& control, EmbeddedParameterStreams* streams,
    const std::vector<float>& f0s, float* frame, bool flag) {
  if (!CheckExcitationBands(*streams, num_bands_)) return false;
  const std::vector<RlsPdf>& pdfs = streams->excitation_pdfs;
  const size_t frames = pdfs.size();
  RlsMlParameterStream& stream = streams->excitation;
  const int d = stream.static_dimension;
  generator_->Reset();
  generator_->set_ap_type(ServerApType(control));
  PrimeStream(control.use_gv, streams->voicing, pdfs, true, &stream);
  aperiodicities_.assign(frames * d, 0.0f);
  // Set after assign, which may move the storage; frame f's values start at f * d.
  aperiodicity_view_.data = aperiodicities_.data();
  aperiodicity_view_.stride = d;
  if (frames > 0) {
    std::copy(stream.output.begin(), stream.output.end(),
              aperiodicities_.begin());
  }
  f0s_.assign(frames, 0.0f);
  // At most frames f0 values are taken; missing ones stay 0.
  std::copy(f0s.begin(), f0s.begin() + std::min(f0s.size(), frames),
            f0s_.begin());
  generator_->Generate(f0s_.data(), aperiodicity_view_, control.frame_period,
                       static_cast<int>(frames), frame, flag);
  // GenerateFrame continues from the second frame.
  frame_ = 1;
  return true;
}

bool AperiodicMixedExcitation::GenerateFrame(
    const SynthesisControlParams& control, EmbeddedParameterStreams* streams,
    float f0, float* frame, bool flag) {
  generator_->set_ap_type(ServerApType(control));
  RlsMlParameterStream& stream = streams->excitation;
  AdvanceStream(control.use_gv, streams->voicing, streams->excitation_pdfs,
                frame_, true, &stream);
  const size_t frames = f0s_.size();
  const size_t d = static_cast<size_t>(stream.static_dimension);
  // Fills the current and the next slot so the generator sees a look-ahead frame. With 3 frames,
  // frame_ 1 writes slots 1 and 2, and frame_ 2 writes only slot 2.
  for (size_t j = frame_; j < frames && j <= frame_ + 1; ++j) {
    std::copy(stream.output.begin(), stream.output.end(),
              aperiodicities_.begin() + j * d);
    f0s_[j] = f0;
  }
  generator_->GenerateFrame(f0s_.data(), aperiodicity_view_,
                            control.frame_period, static_cast<int>(frames),
                            static_cast<int>(frame_), frame, flag);
  ++frame_;
  return true;
}

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
