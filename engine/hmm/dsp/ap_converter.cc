/*
 * Converts one frame of aperiodicity values into per-bin noise and pulse gains over a full FFT
 * frame, and averages per-bin values back into bands. ComputeGains resets the half spectrum to all
 * noise and lets Convert overwrite it. It then clamps each bin, derives the pulse gain and fills
 * bins past N/2 through the caller's mirror table. half_noise_ and half_pulse_ are scratch reused
 * across frames, while noise_gain_ and pulse_gain_ hold the results.
 */
#include "engine/hmm/dsp/ap_converter.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {
namespace {

// One unit in the last place below the single nearest to 1.536.
constexpr float kNoiseScale = 1.53599989414215087890625f;

}  // namespace

// num_bins_ is N/2 + 1, 257 for a 512-point FFT; the full-size gain vectors are filled by
// ComputeGains.
AperiodicityConverter::AperiodicityConverter(unsigned fft_size,
                                             int sample_rate,
                                             const ApBands* bands)
    : fft_size_(fft_size),
      num_bins_(fft_size / 2 + 1),
      sample_rate_(sample_rate),
      bands_(bands),
      noise_gain_(fft_size, 0.0f),
      pulse_gain_(fft_size, 0.0f),
      half_noise_(num_bins_, 0.0f),
      half_pulse_(num_bins_, 0.0f) {}

bool AperiodicityConverter::Convert(const float* values, int type) {
  switch (type) {
    case kBandDb:
    case kBandLinear:
      // Each band's value is written to its bins first..last from BandBins; values must hold
      // num_bands() entries.
      for (int b = 0; b < bands_->num_bands(); ++b) {
        int first;
        int last;
        BandBins(*bands_, b, fft_size_, sample_rate_, &first, &last);
        const float value =
            type == kBandDb ? powf(10.0f, values[b] / 20) : values[b];
        for (int k = first; k <= last; ++k) half_noise_[k] = value;
      }
      return true;
    case kBinDb:
      // values must hold N/2 + 1 entries; the bound is computed in double, 257 for N = 512.
      for (unsigned k = 0; k < fft_size_ * 0.5 + 1; ++k) {
        half_noise_[k] = powf(10.0f, values[k] / 20);
      }
      return true;
    default:
      LYRRA_LOG_ERROR("Unknown aperiodicity type: %d", type);
      return false;
  }
}

void AperiodicityConverter::SetFullyAperiodic() {
  std::fill(half_noise_.begin(), half_noise_.end(), 1.0f);
}

bool AperiodicityConverter::ComputeGains(const float* values,
                                         const int* mirror, int type) {
  // Convert's result is ignored, so bins it leaves unwritten keep the reset value 1.
  SetFullyAperiodic();
  Convert(values, type);
  for (unsigned k = 0; k < num_bins_; ++k) {
    // Example: -10 dB is 0.3162, scaled 0.4857, so pulse = sqrt(1 - 0.2359) ≈ 0.874. Amplitudes
    // under 0.01 get the floor 0.01 with pulse sqrt(0.9999), so the sum of squares stays 1.
    const float a = std::min(kNoiseScale * half_noise_[k], 1.0f);
    if (a < 0.01f) {
      half_noise_[k] = 0.01f;
      half_pulse_[k] = std::sqrt(0.9999f);
    } else {
      half_noise_[k] = a;
      half_pulse_[k] = std::sqrt(std::max(0.0f, 1 - a * a));
    }
    noise_gain_[k] = half_noise_[k];
    pulse_gain_[k] = half_pulse_[k];
  }
  // mirror must hold fft_size - num_bins_ entries, each below num_bins_; that is 255 entries for N
  // = 512.
  for (unsigned k = num_bins_; k < fft_size_; ++k) {
    const int j = mirror[k - num_bins_];
    noise_gain_[k] = half_noise_[j];
    pulse_gain_[k] = half_pulse_[j];
  }
  return true;
}

std::unique_ptr<Track> AverageBinsOverBands(const float* values,
                                            unsigned count, int sample_rate,
                                            int fft_size, bool flag) {
  // Initialize's result is not checked; an unsupported rate leaves zero bands, so frames get no
  // channels.
  ApBands bands(sample_rate);
  bands.Initialize(flag);
  const float bins = fft_size * 0.5f + 1;
  // Only whole frames are made: 614 values at 257 per frame give floor(2.39) = 2 frames, and the
  // tail is not read.
  const int frames = static_cast<int>(std::floor(count / bins));
  auto track = std::make_unique<Track>();
  track->Resize(frames, bands.num_bands());
  const unsigned stride = fft_size / 2 + 1;
  for (int f = 0; f < frames; ++f) {
    const unsigned offset = f * stride;
    for (int b = 0; b < bands.num_bands(); ++b) {
      int first;
      int last;
      BandBins(bands, b, fft_size, sample_rate, &first, &last);
      float sum = 0;
      int summed = 0;
      for (int i = first; i <= last; ++i) {
        // Stops at the end of values, so a band cut short averages only the bins present.
        if (offset + i >= count) break;
        sum += values[offset + i];
        ++summed;
      }
      track->value(f, b) = summed > 0 ? sum / summed : 0.0f;
    }
  }
  return track;
}

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech
