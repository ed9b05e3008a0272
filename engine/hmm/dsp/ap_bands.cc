/*
 * Holds the fixed aperiodicity band tables and maps a band to its FFT bin range. Initialize fills
 * bands_ from a table chosen by sample_rate_, and BandBins turns a band's edges in Hz into bin
 * indices with ceil(edge * fft_size / rate), so the bands must be initialized before BandBins
 * reads them.
 */
#include "engine/hmm/dsp/ap_bands.h"

#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {

// Tables are appended, so a repeat call would double them; num_bands_ is set only on success and
// otherwise stays 0.
bool ApBands::Initialize(bool /*flag*/) {
  if (sample_rate_ == 8000) {
    bands_.insert(bands_.end(), {{0, 1000},
                                 {1000, 1500},
                                 {1500, 2000},
                                 {2000, 3000},
                                 {3000, 4000}});
  } else if (sample_rate_ == 16000) {
    bands_.insert(bands_.end(), {{0, 1000},
                                 {1000, 2000},
                                 {2000, 4000},
                                 {4000, 6000},
                                 {6000, 8000}});
  } else if (sample_rate_ == 22050 || sample_rate_ == 44100) {
    // 22050 and 44100 share seven bands ending at 11025 Hz, the Nyquist of 22050; 44100 appends
    // four more up to 22050 Hz.
    bands_.insert(bands_.end(), {{0, 900},
                                 {900, 2400},
                                 {2400, 4400},
                                 {4400, 6200},
                                 {6200, 8000},
                                 {8000, 10000},
                                 {10000, 11025}});
    if (sample_rate_ == 44100) {
      bands_.insert(bands_.end(), {{11025, 13000},
                                   {13000, 16000},
                                   {16000, 18000},
                                   {18000, 22050}});
    }
  } else {
    // sample_rate_ is a double, so the message reads e.g. 48000.000000.
    LYRRA_LOG_ERROR("Unsupported sampling rate: %f Hz", sample_rate_);
    return false;
  }
  num_bands_ = static_cast<int>(bands_.size());
  return true;
}

void BandBins(const ApBands& bands, int b, unsigned fft_size, int sample_rate,
              int* first, int* last) {
  // At 16000 Hz with 512 points, band 1 (1000..2000 Hz) gives lo = 32 and last = 64, so first = 33
  // while band 0 ends on bin 32. Band 0 keeps lo itself so that bin 0 is covered.
  const int lo = static_cast<int>(
      std::ceil(bands.lower_edge(b) * fft_size / sample_rate));
  *last = static_cast<int>(
      std::ceil(bands.upper_edge(b) * fft_size / sample_rate));
  *first = b == 0 ? lo : lo + 1;
}

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech
