// Sample-rate conversion by a rational factor up / down through a
// Gaussian-windowed sinc low-pass stored as Q16 polyphase coefficients
// (65536 = 1.0), row p of the table holding the N taps of phase p.
//
//   PolyphaseResampler resampler(22050, 16000, /*precise=*/true);
//   if (!resampler.ready()) ...;
//   resampler.Resample(input, &output);
//
// The running position (input base, phase) starts at 0 at construction and
// continues across Resample calls; Initialize does not reset it.

#ifndef ENGINE_DSP_CORE_POLYPHASE_RESAMPLER_H_
#define ENGINE_DSP_CORE_POLYPHASE_RESAMPLER_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {

// Greatest common divisor; -1 when either argument is <= 0.
int Gcd(int a, int b);

class PolyphaseResampler {
 public:
  // precise: 64-bit accumulation with saturation; otherwise 32-bit
  // accumulation that wraps on loud input.
  PolyphaseResampler(int input_rate, int output_rate, bool precise);
  // Everything but the rates; call Initialize before use.
  explicit PolyphaseResampler(bool precise);

  // Derives the factors and the filter length; false (logged) when the
  // filter or the up factor would be too large. Factors computed before a
  // failure stay.
  bool Initialize(double input_rate, double output_rate);

  // input_length * up / down, truncated; 0 when the resampler is not ready.
  int OutputLength(int input_length) const;

  // Fills table[up * N]: row p holds the taps of phase p.
  void DesignFilter(int32_t* table) const;

  // Resizes the output to OutputLength of the input and filters, designing
  // the coefficient table for this call. Taps outside the input are
  // skipped. False, with no output, when the resampler is not ready.
  bool Resample(const std::vector<int16_t>& input,
                std::vector<int16_t>* output);

  bool ready() const { return ready_; }
  int up() const { return up_; }
  int down() const { return down_; }
  int fir_length() const { return fir_length_; }
  double cutoff() const { return cutoff_; }
  double window_width() const { return window_width_; }

 private:
  static constexpr int kMaxUp = 1024;
  static constexpr int kMaxFirLength = 4096;

  double gain_ = 1.0;
  int fir_length_ = 0;
  int up_ = 0;
  int down_ = 0;
  double input_rate_ = 0;
  double cutoff_ = 0;
  double window_width_ = 0;
  int base_ = 0;
  int phase_ = 0;
  bool ready_ = false;
  bool precise_ = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_POLYPHASE_RESAMPLER_H_
