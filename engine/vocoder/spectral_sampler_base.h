// The base of the sinusoidal vocoder's spectral samplers: each turns a set-up
// frame's raw parameters into its harmonics' amplitudes, aperiodicities and
// phases, normalises the amplitudes and converts the frequencies into units
// per sample.
//
//   SpectralSamplerForMcep sampler;  // restarts the noise source
//   if (!sampler.Initialize(prerequisites, 16000, 64)) return false;
//   frame.Initialize(16000, index, mcep, {}, aperiodicity_cepstrum, f0);
//   if (!sampler.Sample(&frame)) return false;   // logs why

#ifndef ENGINE_VOCODER_SPECTRAL_SAMPLER_BASE_H_
#define ENGINE_VOCODER_SPECTRAL_SAMPLER_BASE_H_

#include <vector>

#include "engine/vocoder/fast_math_functions.h"
#include "engine/vocoder/mel_warper.h"
#include "engine/vocoder/random_phase_pulse_generator.h"
#include "engine/vocoder/spectral_sampler_dsp.h"
#include "engine/vocoder/speech_frame.h"
#include "engine/vocoder/vocoder_prerequisite_data.h"

namespace speech {
namespace lyrra {

class SpectralSamplerBase {
 public:
  SpectralSamplerBase() = default;
  SpectralSamplerBase(const SpectralSamplerBase&) = delete;
  SpectralSamplerBase& operator=(const SpectralSamplerBase&) = delete;
  virtual ~SpectralSamplerBase() = default;

  // Draws the random-phase pulse (phase_dispersion in units) and keeps a
  // pointer to the prerequisite data's warper, which must be initialised
  // for sampling_rate and outlive the sampler. Call once, right after
  // construction, so the pulse depends on the rate alone.
  bool Initialize(const SonellPrerequisiteData<float>& prerequisite_data,
                  float sampling_rate, float phase_dispersion);

  // Samples a frame set up by SpeechFrame::Initialize at this rate; a frame
  // that already has amplitudes is left alone. On failure (logged) the
  // frame keeps what was written before it.
  virtual bool Sample(SpeechFrame* frame) = 0;

  float sample_rate() const { return sample_rate_; }
  float Hz_to_radians() const { return Hz_to_radians_; }
  const MelWarper& mel_warper() const { return *mel_warper_; }

 protected:
  bool GenerateRandomPulse(std::vector<float>* phases) const {
    return random_phase_pulse_generator_.GenerateRandomPulse(phases);
  }

  // The steps of Sample with the two evaluations given.
  bool SampleWith(HarmonicSampler spectral_sampler,
                  HarmonicSampler aperiodicity_sampler, SpeechFrame* frame);

  // Constructed first: it restarts the noise source the pulse is drawn from.
  FastMathFunctions<float> math_;

 private:
  float sample_rate_ = 0;
  float Hz_to_radians_ = 0;
  const MelWarper* mel_warper_ = nullptr;
  RandomPhasePulseGenerator random_phase_pulse_generator_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_SPECTRAL_SAMPLER_BASE_H_
