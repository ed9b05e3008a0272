// Prepares each sampled frame once before it takes part in a period.
//
// Unvoiced frames get their low harmonics attenuated towards the weakest of
// the first five, fully random phases and no aperiodicity. Voiced frames get
// aperiodicities forced to 0 below 750 Hz and towards 1 above 5200 Hz, and
// phases jittered more the more aperiodic a harmonic is. Within the first
// 20 ms of a voiced stretch all aperiodicities are cleared.
//
// One random number of this thread's noise source is drawn per harmonic of
// each frame processed.

#ifndef ENGINE_VOCODER_SPECTRAL_PROCESSOR_H_
#define ENGINE_VOCODER_SPECTRAL_PROCESSOR_H_

#include <cstdint>
#include <vector>

#include "engine/dsp/core/interpolator.h"
#include "engine/vocoder/speech_frame.h"

namespace speech {
namespace lyrra {

class SpectralProcessor {
 public:
  // Restarts the noise source at kNoiseSeed, as every vocoder part does.
  SpectralProcessor();
  SpectralProcessor(const SpectralProcessor&) = delete;
  SpectralProcessor& operator=(const SpectralProcessor&) = delete;

  // For frames of `frame_size` samples at `sampling_rate` Hz. Always true.
  bool Initialize(float sampling_rate, int32_t frame_size);

  // Counts voicing on the push side: frame->voiced_run becomes the samples
  // of uninterrupted voicing up to and including this frame.
  void TrackVoicing(SpeechFrame* frame);
  void ResetVoicing() { voiced_run_ = 0; }

  // Processes a sampled frame once; a processed frame is left alone. A
  // frame failing Sanity() ends the program: the samplers never pass one.
  bool Process(SpeechFrame* frame);

 private:
  void ProcessUnvoiced(SpeechFrame* frame);
  void ProcessVoiced(SpeechFrame* frame);

  float sample_rate_ = 0;
  float hz_to_units_ = 0;
  float high_band_hz_ = 0;
  bool enabled_ = false;
  int32_t voiced_run_ = 0;
  int32_t onset_samples_ = 0;
  float dispersion_slope_ = 0;
  // Logistic curves normalised to rise from 0 to 1 over [0, 1], one per
  // slope 0 .. 29 (row 0 is 0 / 0 and never used).
  std::vector<std::vector<float>> dispersion_table_;
  std::vector<float> dispersion_grid_;
  int32_t frame_size_ = 0;
  std::vector<float> ramp_values_;
  std::vector<float> high_ramp_x_;
  InterpolatorLinear high_ramp_;
  std::vector<float> low_ramp_x_;
  InterpolatorLinear low_ramp_;
  // Phase jitter (in half cycles) by aperiodicity: the row of the slope.
  InterpolatorLinear dispersion_curve_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_SPECTRAL_PROCESSOR_H_
