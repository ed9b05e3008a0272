/*
 * Converts 16-bit audio between two sample rates by the reduced ratio up / down. Initialize turns
 * the rates into a windowed-sinc design: cutoff, window width, an odd FIR length N, and the up and
 * down factors. Resample designs a Q16 table with one row of N taps per phase. For each output
 * sample it sums the input around the current centre, then advances the phase, and the input base
 * moves on by down each time the phase wraps. The base and phase persist across calls.
 */
#include "engine/dsp/core/polyphase_resampler.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

// Euclid's algorithm. For example, (16000, 22050) steps through remainders 16000, 6050, 3900,
// 2150, 1750, 400, 150, 100, 50 and returns 50.
int Gcd(int a, int b) {
  if (a <= 0 || b <= 0) return -1;
  while (b != 0) {
    const int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

PolyphaseResampler::PolyphaseResampler(int input_rate, int output_rate,
                                       bool precise)
    : precise_(precise) {
  Initialize(input_rate, output_rate);
}

PolyphaseResampler::PolyphaseResampler(bool precise) : precise_(precise) {}

// For 22050 to 16000, the passband is 7875 and the window width is 125 / 4.3039 ≈ 29.04, giving a
// cutoff of about 7903.6. The FIR length is trunc(1.8757 * 22050 / 29.04) = 1424, which becomes
// 1425. With g = 50 the factors are up = 320 and down = 441.
bool PolyphaseResampler::Initialize(double input_rate, double output_rate) {
  gain_ = 1.0;
  input_rate_ = input_rate;
  const double smaller = std::min(input_rate, output_rate);
  const double larger = std::max(input_rate, output_rate);
  const int g = Gcd(static_cast<int>(smaller), static_cast<int>(larger));
  const double passband = smaller / 2 - 125;
  window_width_ = (smaller / 2 - passband) / 4.3039;
  cutoff_ = passband + 0.984 * window_width_;
  fir_length_ = static_cast<int>(1.8757 * input_rate / window_width_);
  // An odd length puts a centre tap at (N - 1) / 2, which Resample uses as the half-width h.
  if (fir_length_ % 2 == 0) ++fir_length_;
  if (fir_length_ < 1 || fir_length_ > kMaxFirLength) {
    LYRRA_LOG_ERROR(
        "FIR size (%d) needed is too large for this freq. conversion.",
        fir_length_);
    ready_ = false;
    return false;
  }
  // A rate of 0 makes Gcd return -1, so up becomes negative and is refused here.
  up_ = static_cast<int>(output_rate / g);
  if (up_ < 1 || up_ > kMaxUp) {
    LYRRA_LOG_ERROR(
        "Upsampling needed (%d) for this frequency conversion is high.", up_);
    ready_ = false;
    return false;
  }
  down_ = static_cast<int>(input_rate / g);
  ready_ = true;
  return true;
}

int PolyphaseResampler::OutputLength(int input_length) const {
  // A failed Initialize may leave the factors 0.
  if (!ready_) return 0;
  // Done in 64 bits because input_length * up can exceed the int range.
  return static_cast<int>(static_cast<int64_t>(input_length) * up_ / down_);
}

void PolyphaseResampler::DesignFilter(int32_t* table) const {
  const int n = fir_length_;
  for (int p = 0; p < up_; ++p) {
    // The fractional input position that phase p lands on. Each phase gets its own sub-sample
    // shift of the sinc.
    const double position = static_cast<double>(down_) * p / up_;
    const double frac = position - std::floor(position);
    for (int k = 0; k < n; ++k) {
      const double t = ((n - 1) / 2 + frac - k) / input_rate_;
      const double w = 2 * M_PI * cutoff_ * t;
      const double s =
          std::fabs(w) < 1e-50 ? 1.0 : std::sin(std::fmod(w, 2 * M_PI)) / w;
      const double g = std::exp(-M_PI * (2 * window_width_ * t) *
                                (2 * window_width_ * t));
      // The factor 2 * cutoff / input_rate gives the taps a DC sum of about 1.0 in Q16. A constant
      // input therefore comes out at about the same level.
      table[p * n + k] = static_cast<int32_t>(gain_ * 65536 * s * 2 * cutoff_ *
                                              g / input_rate_);
    }
  }
}

bool PolyphaseResampler::Resample(const std::vector<int16_t>& input,
                                  std::vector<int16_t>* output) {
  if (!ready_) {
    output->clear();
    return false;
  }
  const int length = static_cast<int>(input.size());
  output->resize(OutputLength(length));
  const int n = fir_length_;
  // The table is designed afresh on every call, up * N entries.
  std::vector<int32_t> table(static_cast<size_t>(up_) * n);
  DesignFilter(table.data());
  const int h = (n - 1) / 2;
  for (int16_t& out : *output) {
    const int centre = base_ + down_ * phase_ / up_;
    // The window is clipped to the input. Near either end, fewer taps contribute, so the output
    // there is quieter.
    const int first = std::max(centre - h, 0);
    const int last = std::min(centre + h, length - 1);
    // Tap of input i: row phase_, column i - centre + h.
    const int32_t* row = table.data() + phase_ * n;
    const int offset = h - centre;
    if (precise_) {
      int64_t sum = 0;
      for (int i = first; i <= last; ++i) {
        sum += static_cast<int64_t>(input[i]) * row[i + offset];
      }
      // Drops the Q16 scale before saturating to the int16 range.
      sum >>= 16;
      out = static_cast<int16_t>(
          std::min<int64_t>(std::max<int64_t>(sum, -32768), 32767));
    } else {
      // Wraps like a 32-bit accumulator; unsigned keeps that defined.
      uint32_t sum = 0;
      for (int i = first; i <= last; ++i) {
        sum += static_cast<uint32_t>(static_cast<int64_t>(input[i]) *
                                     row[i + offset]);
      }
      // The upper 16 bits of the wrapped sum give the same bits as an arithmetic shift whenever
      // the true sum fits in 32 bits.
      out = static_cast<int16_t>(static_cast<uint16_t>(sum >> 16));
    }
    // Each output step adds down / up input samples. When the phase wraps after up outputs, the
    // base has advanced exactly down samples.
    if (++phase_ == up_) {
      phase_ = 0;
      base_ += down_;
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
