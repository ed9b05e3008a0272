/*
 * Turns a mel-cepstrum into lattice coefficients and a gain, and runs the warped lattice one
 * sample at a time. Convert picks the transform size set by Init. CepstrumToLattice writes the
 * exponentiated cepstrum into the spectrum slice of block_, and SpectrumToLattice derives
 * autocorrelations from it and, by Levinson-Durbin, lpc and target. Sample reads reflection() and
 * state(), which Convert never writes, so the owner must fill reflection first, for example from
 * target.
 */
#include "engine/hmm/dsp/warped_lattice_filter.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/levinson_durbin.h"

namespace speech {
namespace lyrra {
namespace hmm {

void WarpedLatticeFilter::Init(unsigned order, unsigned conversion_size) {
  order_ = order;
  half_size_ = conversion_size / 2;
  // Slices: 4n + (n + 1) + (N / 2 + 1) = 5n + 2 + N / 2 floats.
  block_.assign(5 * order + 2 + half_size_, 0.0f);
  gain = 0;
}

void WarpedLatticeFilter::Reset() {
  // Only the first four slices are cleared; lpc and the spectrum keep their values.
  std::fill(block_.begin(), block_.begin() + 4 * order_, 0.0f);
  gain = 0;
}

float WarpedLatticeFilter::Convert(const float* c, unsigned m) {
  switch (half_size_) {
    case 256:
      return CepstrumToLattice(c, m, 512, 0.999924719f, 0.0122715384f);
    case 128:
      return CepstrumToLattice(c, m, 256, 0.999698818f, 0.024541229f);
    case 64:
      return CepstrumToLattice(c, m, 128, 0.99879545f, 0.0490676761f);
    case 32:
      return CepstrumToLattice(c, m, 64, 0.99518472f, 0.0980171412f);
    default:
      LYRRA_LOG_ERROR(
          "WarpedLatticeFilter: Invalid conversion FFT order (%d) supplied!",
          static_cast<int>(2 * half_size_));
      return 0;
  }
}

float WarpedLatticeFilter::CepstrumToLattice(const float* c, unsigned m,
                                             unsigned n, float cos_step,
                                             float sin_step) {
  std::vector<float> cosine(n);
  cosine[0] = 1;
  double running_cos = 1;
  double running_sin = 0;
  // Each step rotates by the fixed step angle, building the cos(2 pi k / n) table without calling
  // cos.
  for (unsigned k = 1; k < n; ++k) {
    const double next_cos = running_cos * cos_step - running_sin * sin_step;
    running_sin = running_sin * cos_step + sin_step * cosine[k - 1];
    running_cos = next_cos;
    cosine[k] = static_cast<float>(running_cos);
  }
  float* s = spectrum();
  const unsigned mask = n - 1;
  for (unsigned k = 0; k <= n / 2; ++k) {
    float sum = c[0];
    // n is a power of two, so the mask reduces i * k modulo n and high coefficients fold onto low
    // ones.
    for (unsigned i = 1; i <= m; ++i) sum += c[i] * cosine[(i * k) & mask];
    s[k] = std::exp(sum);
  }
  return SpectrumToLattice(n);
}

float WarpedLatticeFilter::SpectrumToLattice(unsigned n) {
  const unsigned half = n / 2;
  const float* s = spectrum();
  std::vector<double> power(half + 1);
  for (unsigned k = 0; k <= half; ++k) {
    power[k] = static_cast<double>(s[k]) * s[k];
  }
  // The inverse real transform of the even power spectrum, needed only up
  // to lag n_sections.
  std::vector<double> cosine(n);
  for (unsigned j = 0; j < n; ++j) cosine[j] = std::cos(2 * M_PI * j / n);
  const unsigned lags = order_ + 1;
  std::vector<double> r(lags);
  for (unsigned t = 0; t < lags; ++t) {
    // For a zero cepstrum every power is 1, giving r = (1, 0, 0, ...) and then a gain of sqrt(1) =
    // 1.
    double sum = power[0] + (t % 2 == 0 ? power[half] : -power[half]);
    for (unsigned k = 1; k < half; ++k) {
      sum += 2 * power[k] * cosine[(k * t) & (n - 1)];
    }
    r[t] = sum / n;
  }
  std::vector<double> a(order_ + 1);
  std::vector<double> k(std::max(order_, 1u));
  if (order_ > 0) LevinsonDurbin(order_, r.data(), a.data(), k.data());
  // Forced to 1 after the call, which also covers order 0, where LevinsonDurbin is skipped.
  a[0] = 1;
  double error = 0;
  for (unsigned i = 0; i <= order_; ++i) error += a[i] * r[i];
  float* lpc = lpc_mutable();
  float* target = target_mutable();
  for (unsigned i = 0; i <= order_; ++i) lpc[i] = static_cast<float>(a[i]);
  for (unsigned i = 0; i < order_; ++i) target[i] = static_cast<float>(k[i]);
  return static_cast<float>(std::sqrt(error));
}

float WarpedLatticeFilter::Sample(float x, float alpha) {
  const unsigned n = order_;
  const float b = 1 - alpha * alpha;
  const float* k = reflection();
  float* w = state();
  // Solve the delay-free loop: every signal as p + q * y.
  float up = 0, uq = 1, vp = 0, vq = 1;
  for (unsigned i = 0; i < n; ++i) {
    const float dp = b * w[i] - alpha * vp;
    const float dq = -alpha * vq;
    const float next_vp = dp + k[i] * up;
    const float next_vq = dq + k[i] * uq;
    up += k[i] * dp;
    uq += k[i] * dq;
    vp = next_vp;
    vq = next_vq;
  }
  // The first pass leaves the states unchanged and writes the forward signal as up + uq * y;
  // setting it equal to x gives y. With alpha 0, uq stays 1 and y = x - up.
  const float y = (x - up) / uq;
  float u = y;
  float v = y;
  for (unsigned i = 0; i < n; ++i) {
    const float d = b * w[i] - alpha * v;
    // d has already read the old state, so each state advances once per sample.
    w[i] = v + alpha * w[i];
    const float next_v = d + k[i] * u;
    u += k[i] * d;
    v = next_v;
  }
  return y;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
