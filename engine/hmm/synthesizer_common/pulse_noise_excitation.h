// The plain excitation of the HMM vocoder: per frame a pulse train at the
// frame's pitch period (pulses of height sqrt(period), the period moving
// linearly from the previous frame's), or for unvoiced frames white noise,
// Gaussian (polar method over the C standard's example generator) or an
// M-sequence of +-1.

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_PULSE_NOISE_EXCITATION_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_PULSE_NOISE_EXCITATION_H_

#include <cstdint>

#include "engine/hmm/dsp/mlsa_vocoder.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"

namespace speech {
namespace lyrra {

class PulseNoiseExcitation {
 public:
  // Takes the rate and frame period and starts afresh; always true.
  bool Initialize(const hmm::MlsaVocoderParams& params);

  // Frame i of the set's F0 contour (frames past its end are unvoiced)
  // into frame_period samples of out; always true.
  bool NextFrame(const ParameterGeneratorSet& set, float* out);

  // One frame of excitation for f0 Hz (0 unvoiced).
  void GenerateFrame(float f0, float* out);

  float GaussianNoise();
  float MSequence();

  void set_gaussian(bool gaussian) { gaussian_ = gaussian; }
  uint32_t frame_counter() const { return frame_counter_; }
  int frame_period() const { return frame_period_; }

 private:
  double Uniform();

  int sample_rate_ = 16000;
  int frame_period_ = 80;
  int interpolation_period_ = 1;
  float period_ = -1.0f;
  float phase_ = 0;
  bool gaussian_ = true;
  uint32_t seed_ = 1;
  uint32_t generator_ = 1;
  int pending_ = 0;
  float pair_first_ = 0;
  float pair_second_ = 0;
  float pair_scale_ = 0;
  uint32_t sequence_ = 0x55555555u;
  uint32_t frame_counter_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_PULSE_NOISE_EXCITATION_H_
