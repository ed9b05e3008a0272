#include "engine/hmm/synthesizer/cosine_embedded_mixed_excitation.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/hmm/dsp/ap_bands.h"

namespace speech {
namespace lyrra {

bool EmbeddedMeCore::Initialize() {
  dsp::me::ApBands bands(sample_rate_);
  if (!bands.Initialize()) {
    LYRRA_LOG_ERROR("Failed to initialize mixed excitation");
    return false;
  }
  int filter_bands = 0;
  filters_ = EmbeddedBandFilters(sample_rate_, &filter_bands);
  if (filters_ == nullptr || filter_bands != bands.num_bands() ||
      frame_period_ < 1) {
    LYRRA_LOG_ERROR("Unsupported sample rate for embedded excitation: %d Hz!",
                    sample_rate_);
    LYRRA_LOG_ERROR("Failed to initialize mixed excitation");
    filters_ = nullptr;
    return false;
  }
  num_bands_ = filter_bands;
  const uint32_t length = frame_period_ + kBandFilterLength;
  generator_.reset(
      new hmm::CosineExcitationGenerator(sample_rate_, length, frame_period_));
  pulse_history_.assign(kBandFilterLength, 0.0f);
  noise_history_.assign(kBandFilterLength, 0.0f);
  pulse_block_.assign(length, 0.0f);
  noise_block_.assign(length, 0.0f);
  filtered_pulse_.assign(length, 0.0f);
  filtered_noise_.assign(length, 0.0f);
  gains_.assign(num_bands_, 0.0f);
  initialized_ = true;
  return true;
}

void EmbeddedMeCore::StartUtterance(const float* f0, uint32_t frames) {
  if (!initialized_) return;
  std::fill(pulse_block_.begin(), pulse_block_.end(), 0.0f);
  std::fill(noise_block_.begin(), noise_block_.end(), 0.0f);
  std::fill(filtered_pulse_.begin(), filtered_pulse_.end(), 0.0f);
  std::fill(filtered_noise_.begin(), filtered_noise_.end(), 0.0f);
  pulse_history_.assign(kBandFilterLength, 0.0f);
  noise_history_.assign(kBandFilterLength, 0.0f);
  first_frame_ = true;
  generator_->Start(f0, frames);
  utterance_set_ = frames > 0;
}

bool EmbeddedMeCore::GenerateFrame(const float* aperiodicities, float* out) {
  if (!initialized_ || !utterance_set_ || aperiodicities == nullptr) {
    LYRRA_LOG_ERROR(
        "Embedded excitation has not been initialized or no utterance set");
    // Zeros rather than the buffer's old samples, which the vocoder would
    // filter again.
    std::fill(out, out + frame_period_, 0.0f);
    return false;
  }
  for (int b = 0; b < num_bands_; ++b) {
    gains_[b] = EmbeddedBandGain(aperiodicities[b]);
  }
  SplitBandFilters(filters_, num_bands_, gains_.data(), p_, q_);
  if (first_frame_) {
    generator_->GenerateFirstFrame(pulse_block_.data(), noise_block_.data());
  } else {
    generator_->GenerateFrame(pulse_block_.data(), noise_block_.data());
  }
  FilterBlock(p_, pulse_block_.data(), frame_period_, &pulse_history_,
              filtered_pulse_.data());
  FilterBlock(q_, noise_block_.data(), frame_period_, &noise_history_,
              filtered_noise_.data());
  for (int i = 0; i < frame_period_; ++i) {
    out[i] = filtered_pulse_[i] + filtered_noise_[i];
  }
  generator_->Shift(frame_period_);
  first_frame_ = false;
  return true;
}

bool CosineEmbeddedMixedExcitation::Initialize(const hmm::HmmVoice& voice) {
  frame_counter_ = 0;
  frame_period_ = voice.GetFramePeriod();
  core_.reset(new EmbeddedMeCore(voice.GetFramePeriod(), voice.GetSampleRate()));
  return core_->Initialize();
}

namespace {

// The frame's band aperiodicities, or null when the stream has no such row
// or too few values per row.
const float* ApRow(const ParameterGeneratorSet& set, int32_t frame,
                   int bands) {
  const hmm::MlpgWorkspace& ap = set.ap;
  if (ap.output == nullptr || ap.static_dimension < bands || frame < 0 ||
      frame >= ap.frames) {
    return nullptr;
  }
  return ap.output + static_cast<size_t>(frame) * ap.output_stride;
}

}  // namespace

bool CosineEmbeddedMixedExcitation::GenerateFirstFrame(
    const ParameterGeneratorSet& set, float* out) {
  if (core_ != nullptr) {
    core_->StartUtterance(set.f0.data(), static_cast<uint32_t>(set.f0.size()));
  }
  return GenerateFrame(set, out);
}

bool CosineEmbeddedMixedExcitation::GenerateFrame(
    const ParameterGeneratorSet& set, float* out) {
  const int32_t frame = frame_counter_++;
  if (core_ == nullptr) {
    LYRRA_LOG_ERROR(
        "Embedded excitation has not been initialized or no utterance set");
    std::fill(out, out + frame_period_, 0.0f);
    return false;
  }
  return core_->GenerateFrame(ApRow(set, frame, core_->num_bands()), out);
}

}  // namespace lyrra
}  // namespace speech
