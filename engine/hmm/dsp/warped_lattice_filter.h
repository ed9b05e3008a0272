// All-pole lattice synthesis filter on a warped frequency axis: per frame a
// mel-cepstrum becomes n reflection coefficients and a gain (log spectrum on
// the warped axis, autocorrelation, Levinson-Durbin); per sample the lattice
// runs with its unit delays replaced by first-order all-pass sections of
// coefficient alpha. The owner interpolates the coefficients and the gain
// across each frame.

#ifndef ENGINE_HMM_DSP_WARPED_LATTICE_FILTER_H_
#define ENGINE_HMM_DSP_WARPED_LATTICE_FILTER_H_

#include <vector>

namespace speech {
namespace lyrra {
namespace hmm {

class WarpedLatticeFilter {
 public:
  WarpedLatticeFilter() = default;

  // n sections; conversion FFT size N (64, 128, 256 or 512 convert; any
  // other size makes every Convert fail).
  void Init(unsigned order, unsigned conversion_size);

  // Zeroes the coefficients, steps, states and gain.
  void Reset();

  // Fills target() and lpc() from the mel-cepstrum c[0 .. m] and returns
  // the gain; 0 (logged) for an unsupported conversion size.
  float Convert(const float* c, unsigned m);

  // One sample through the lattice with the current coefficients.
  float Sample(float x, float alpha);

  unsigned order() const { return order_; }
  float* reflection() { return block_.data() + order_; }
  const float* target() const { return block_.data(); }
  float* step() { return block_.data() + 2 * order_; }
  float* state() { return block_.data() + 3 * order_; }
  const float* lpc() const { return block_.data() + 4 * order_; }
  float gain = 0;

 private:
  float* target_mutable() { return block_.data(); }
  float* lpc_mutable() { return block_.data() + 4 * order_; }
  float* spectrum() { return block_.data() + 5 * order_ + 1; }
  float CepstrumToLattice(const float* c, unsigned m, unsigned n,
                          float cos_step, float sin_step);
  float SpectrumToLattice(unsigned n);

  unsigned order_ = 0;
  unsigned half_size_ = 0;
  // target, reflection, step, state (n each), lpc (n + 1), spectrum
  // (N / 2 + 1).
  std::vector<float> block_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_WARPED_LATTICE_FILTER_H_
