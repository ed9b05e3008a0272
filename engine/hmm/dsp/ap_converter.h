// Turns one frame of aperiodicity values (per band or per bin) into a noise
// gain and a pulse gain for every bin of a full FFT frame, with
// noise^2 + pulse^2 = 1 and the noise gain in [0.01, 1].

#ifndef ENGINE_HMM_DSP_AP_CONVERTER_H_
#define ENGINE_HMM_DSP_AP_CONVERTER_H_

#include <memory>
#include <vector>

#include "engine/hmm/dsp/ap_bands.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {

// The form of a frame's aperiodicity values.
enum AperiodicityType {
  kBandDb = 0,      // one value per band, dB
  kBinDb = 1,       // one value per bin 0 .. N/2, dB
  kBandLinear = 2,  // one value per band, linear amplitude ratio
};

class AperiodicityConverter {
 public:
  // `bands` is borrowed and must be of the same sample rate.
  AperiodicityConverter(unsigned fft_size, int sample_rate,
                        const ApBands* bands);

  // Expands the values onto bins 0 .. N/2 as linear noise amplitudes. False
  // (logged "Unknown aperiodicity type: %d") for another type, leaving them
  // unchanged.
  bool Convert(const float* values, int type);

  // The per-frame entry: a fully aperiodic frame overwritten by Convert,
  // then the gains; bin k >= N/2 + 1 copies bin mirror[k - N/2 - 1].
  // A bad type leaves the frame all noise. Always true.
  bool ComputeGains(const float* values, const int* mirror, int type);

  // Every half-spectrum noise value 1.
  void SetFullyAperiodic();

  const std::vector<float>& noise_gain() const { return noise_gain_; }
  const std::vector<float>& pulse_gain() const { return pulse_gain_; }
  unsigned num_bins() const { return num_bins_; }

 private:
  unsigned fft_size_;
  unsigned num_bins_;
  int sample_rate_;
  const ApBands* bands_;
  std::vector<float> noise_gain_;
  std::vector<float> pulse_gain_;
  std::vector<float> half_noise_;
  std::vector<float> half_pulse_;
};

// The reverse mapping: per-bin values of count / (fft_size / 2 + 1) frames
// averaged over the bands of the rate, one channel per band (no channels
// for an unsupported rate). A band whose bins all lie past the values gets
// 0. Times are 0 and every frame voiced. The flag has no effect.
std::unique_ptr<Track> AverageBinsOverBands(const float* values,
                                            unsigned count, int sample_rate,
                                            int fft_size, bool flag);

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_AP_CONVERTER_H_
