// The embedded mixed excitations: per frame the band aperiodicities (dB)
// give each band a noise gain, the band filter bank splits into a periodic
// and a noise filter, and the pulse train and noise of the Source's
// generator are filtered by them and summed. 16000 and 22050 Hz voices
// only.
//
// A Source names the generator and how its frame cycle is called:
//   struct Source {
//     using Generator = ...;  // built from (rate, length, frame period)
//     using Counter = ...;    // the type frames are counted in
//     static void Start(Generator*, const float* f0, uint32_t frames);
//     static void First(Generator*, std::vector<float>* pulse,
//                       std::vector<float>* noise);
//     static void Next(Generator*, std::vector<float>* pulse,
//                      std::vector<float>* noise);
//     static void Shift(Generator*, uint32_t n);
//   };

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_EMBEDDED_MIXED_EXCITATION_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_EMBEDDED_MIXED_EXCITATION_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/dsp/ap_bands.h"
#include "engine/hmm/synthesizer_common/embedded_band_filters.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"

namespace speech {
namespace lyrra {

template <typename Source>
class EmbeddedExcitationCore {
 public:
  using Generator = typename Source::Generator;

  EmbeddedExcitationCore(int frame_period, int sample_rate)
      : frame_period_(frame_period), sample_rate_(sample_rate) {}

  // Logs and fails for a rate without a band table or filter bank.
  bool Initialize();
  // Starts an utterance over the F0 contour (which must outlive it); does
  // nothing on a core that is not initialised.
  void StartUtterance(const float* f0, uint32_t frames);
  // One frame from its band aperiodicities (dB, or linear once
  // set_linear_aperiodicities). Not initialised or no utterance: logs,
  // writes zeros and fails.
  bool GenerateFrame(const float* aperiodicities, float* out);

  void set_linear_aperiodicities(bool linear) { linear_ = linear; }
  // The generator of an initialised core; null before.
  Generator* generator() { return generator_.get(); }
  // Source samples made per frame: the frame period plus the filter length.
  int span() const { return frame_period_ + kBandFilterLength; }

  bool initialized() const { return initialized_; }
  bool utterance_set() const { return utterance_set_; }
  int num_bands() const { return num_bands_; }
  const float* periodic_taps() const { return p_; }
  const float* noise_taps() const { return q_; }
  const Generator* generator() const { return generator_.get(); }

 private:
  int frame_period_;
  int sample_rate_;
  int num_bands_ = 0;
  const float (*filters_)[kBandFilterHalf] = nullptr;
  bool initialized_ = false;
  bool utterance_set_ = false;
  bool linear_ = false;
  std::vector<float> gains_;
  float p_[kBandFilterHalf] = {};
  float q_[kBandFilterHalf] = {};
  std::unique_ptr<Generator> generator_;
  bool first_frame_ = false;
  std::vector<float> pulse_history_;
  std::vector<float> noise_history_;
  std::vector<float> pulse_block_;
  std::vector<float> noise_block_;
  std::vector<float> filtered_pulse_;
  std::vector<float> filtered_noise_;
};

template <typename Source>
class EmbeddedMixedExcitation {
 public:
  using Core = EmbeddedExcitationCore<Source>;
  using Counter = typename Source::Counter;

  // Builds the core for the voice's rate and frame period.
  bool Initialize(const hmm::HmmVoice& voice);
  // Starts the utterance over the set's F0 contour and writes frame 0.
  bool GenerateFirstFrame(const ParameterGeneratorSet& set, float* out);
  // The next frame. Both write zeros and fail when no frame can be made.
  bool GenerateFrame(const ParameterGeneratorSet& set, float* out);

  const Core* core() const { return core_.get(); }
  Counter frame_counter() const { return frame_counter_; }

 private:
  std::unique_ptr<Core> core_;
  Counter frame_counter_ = 0;
  int frame_period_ = 0;
};

template <typename Source>
bool EmbeddedExcitationCore<Source>::Initialize() {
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
  generator_.reset(new Generator(sample_rate_, length, frame_period_));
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

template <typename Source>
void EmbeddedExcitationCore<Source>::StartUtterance(const float* f0,
                                                    uint32_t frames) {
  if (!initialized_) return;
  std::fill(pulse_block_.begin(), pulse_block_.end(), 0.0f);
  std::fill(noise_block_.begin(), noise_block_.end(), 0.0f);
  std::fill(filtered_pulse_.begin(), filtered_pulse_.end(), 0.0f);
  std::fill(filtered_noise_.begin(), filtered_noise_.end(), 0.0f);
  pulse_history_.assign(kBandFilterLength, 0.0f);
  noise_history_.assign(kBandFilterLength, 0.0f);
  first_frame_ = true;
  Source::Start(generator_.get(), f0, frames);
  utterance_set_ = frames > 0;
}

template <typename Source>
bool EmbeddedExcitationCore<Source>::GenerateFrame(const float* aperiodicities,
                                                   float* out) {
  if (!initialized_ || !utterance_set_ || aperiodicities == nullptr) {
    LYRRA_LOG_ERROR(
        "Embedded excitation has not been initialized or no utterance set");
    // Zeros rather than the buffer's old samples, which the vocoder would
    // filter again.
    std::fill(out, out + frame_period_, 0.0f);
    return false;
  }
  for (int b = 0; b < num_bands_; ++b) {
    gains_[b] = linear_ ? EmbeddedLinearBandGain(aperiodicities[b])
                        : EmbeddedBandGain(aperiodicities[b]);
  }
  SplitBandFilters(filters_, num_bands_, gains_.data(), p_, q_);
  if (first_frame_) {
    Source::First(generator_.get(), &pulse_block_, &noise_block_);
  } else {
    Source::Next(generator_.get(), &pulse_block_, &noise_block_);
  }
  FilterBlock(p_, pulse_block_.data(), frame_period_, &pulse_history_,
              filtered_pulse_.data());
  FilterBlock(q_, noise_block_.data(), frame_period_, &noise_history_,
              filtered_noise_.data());
  for (int i = 0; i < frame_period_; ++i) {
    out[i] = filtered_pulse_[i] + filtered_noise_[i];
  }
  Source::Shift(generator_.get(), frame_period_);
  first_frame_ = false;
  return true;
}

template <typename Source>
bool EmbeddedMixedExcitation<Source>::Initialize(const hmm::HmmVoice& voice) {
  frame_counter_ = 0;
  frame_period_ = voice.GetFramePeriod();
  core_.reset(new Core(voice.GetFramePeriod(), voice.GetSampleRate()));
  return core_->Initialize();
}

template <typename Source>
bool EmbeddedMixedExcitation<Source>::GenerateFirstFrame(
    const ParameterGeneratorSet& set, float* out) {
  if (core_ != nullptr) {
    core_->StartUtterance(set.f0.data(), static_cast<uint32_t>(set.f0.size()));
  }
  return GenerateFrame(set, out);
}

template <typename Source>
bool EmbeddedMixedExcitation<Source>::GenerateFrame(
    const ParameterGeneratorSet& set, float* out) {
  const int64_t frame = frame_counter_++;
  if (core_ == nullptr) {
    LYRRA_LOG_ERROR(
        "Embedded excitation has not been initialized or no utterance set");
    std::fill(out, out + frame_period_, 0.0f);
    return false;
  }
  // The frame's band aperiodicities; none when the stream has no such row
  // or too few values per row.
  const hmm::MlpgWorkspace& ap = set.ap;
  const float* row = nullptr;
  if (ap.output != nullptr && ap.static_dimension >= core_->num_bands() &&
      frame >= 0 && frame < ap.frames) {
    row = ap.output + static_cast<size_t>(frame) * ap.output_stride;
  }
  return core_->GenerateFrame(row, out);
}

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_EMBEDDED_MIXED_EXCITATION_H_
