// The fixed aperiodicity bands of a sample rate (8000, 16000, 22050 or
// 44100 Hz): how many band aperiodicity values a frame carries and which
// frequencies each covers. The last upper edge is the Nyquist frequency.

#ifndef ENGINE_HMM_DSP_AP_BANDS_H_
#define ENGINE_HMM_DSP_AP_BANDS_H_

#include <vector>

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {

class ApBands {
 public:
  explicit ApBands(int sample_rate) : sample_rate_(sample_rate) {}

  // Appends the rate's band table (call once). Any other rate logs
  // "Unsupported sampling rate: %f Hz" and fails with no bands. The flag
  // has no effect.
  bool Initialize(bool flag = false);

  int num_bands() const { return num_bands_; }
  // Band edges in Hz; i must be below num_bands().
  const double& lower_edge(int i) const { return bands_[i].lower; }
  const double& upper_edge(int i) const { return bands_[i].upper; }
  double sample_rate() const { return sample_rate_; }

 private:
  struct Band {
    double lower;
    double upper;
  };

  double sample_rate_;
  int num_bands_ = 0;
  std::vector<Band> bands_;
};

// The FFT bins band b owns in an FFT of fft_size points at sample_rate:
// first .. last inclusive, the bin on a shared edge going to the lower band.
void BandBins(const ApBands& bands, int b, unsigned fft_size, int sample_rate,
              int* first, int* last);

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_AP_BANDS_H_
