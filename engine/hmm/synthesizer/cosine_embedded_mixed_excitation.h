// The "ap_embedded" mixed excitation of the HMM synthesizer: per frame the
// band aperiodicities (dB) give each band a noise gain, the band filter
// bank splits into a periodic and a noise filter, and the cosine pulse
// train and the noise of a CosineExcitationGenerator are filtered by them
// and summed. 16000 and 22050 Hz voices only. The output lags the
// generator's signals by 16 samples.
//
//   CosineEmbeddedMixedExcitation excitation;
//   if (!excitation.Initialize(voice)) ...;
//   excitation.GenerateFirstFrame(set, out);     // frame 0
//   excitation.GenerateFrame(set, out);          // every later frame
//
// The noise is reseeded with 814 at every first frame.

#ifndef ENGINE_HMM_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
#define ENGINE_HMM_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/dsp/cosine_excitation_generator.h"
#include "engine/hmm/synthesizer_common/embedded_band_filters.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"

namespace speech {
namespace lyrra {

class EmbeddedMeCore {
 public:
  EmbeddedMeCore(int frame_period, int sample_rate)
      : frame_period_(frame_period), sample_rate_(sample_rate) {}

  // Logs and fails for a rate without a band table or filter bank.
  bool Initialize();
  // Starts an utterance over the F0 contour (which must outlive it); does
  // nothing on a core that is not initialised.
  void StartUtterance(const float* f0, uint32_t frames);
  // One frame from its band aperiodicities (dB). Not initialised or no
  // utterance: logs, writes zeros and fails.
  bool GenerateFrame(const float* aperiodicities, float* out);

  bool initialized() const { return initialized_; }
  bool utterance_set() const { return utterance_set_; }
  int num_bands() const { return num_bands_; }
  const float* periodic_taps() const { return p_; }
  const float* noise_taps() const { return q_; }
  const hmm::CosineExcitationGenerator* generator() const {
    return generator_.get();
  }

 private:
  int frame_period_;
  int sample_rate_;
  int num_bands_ = 0;
  const float (*filters_)[kBandFilterHalf] = nullptr;
  bool initialized_ = false;
  bool utterance_set_ = false;
  std::vector<float> gains_;
  float p_[kBandFilterHalf] = {};
  float q_[kBandFilterHalf] = {};
  std::unique_ptr<hmm::CosineExcitationGenerator> generator_;
  bool first_frame_ = false;
  std::vector<float> pulse_history_;
  std::vector<float> noise_history_;
  std::vector<float> pulse_block_;
  std::vector<float> noise_block_;
  std::vector<float> filtered_pulse_;
  std::vector<float> filtered_noise_;
};

class CosineEmbeddedMixedExcitation {
 public:
  // Builds the core for the voice's rate and frame period.
  bool Initialize(const hmm::HmmVoice& voice);
  // Starts the utterance over the set's F0 contour and writes frame 0.
  bool GenerateFirstFrame(const ParameterGeneratorSet& set, float* out);
  // The next frame. Both write zeros and fail when no frame can be made.
  bool GenerateFrame(const ParameterGeneratorSet& set, float* out);

  const EmbeddedMeCore* core() const { return core_.get(); }
  int32_t frame_counter() const { return frame_counter_; }

 private:
  std::unique_ptr<EmbeddedMeCore> core_;
  int32_t frame_counter_ = 0;
  int frame_period_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
