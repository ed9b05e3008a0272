/*
 * Converts m line spectral frequencies in radians to the LPC polynomial a[0 .. m] with a[0] = 1,
 * in double precision or in Q49 fixed point. Both paths turn the even- and odd-indexed frequencies
 * into -2 cos coefficients of second-order sections and drive the two section chains with an
 * impulse in Cascade. They then scale half the sum of the two responses into a. Each path keeps
 * its own scratch buffer, grown to the largest m seen and freed by Release.
 */
#include "engine/hmm/dsp/lsp_to_lpc_converter.h"

#include <cmath>

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// 1.0 in Q49.
constexpr int64_t kOne = int64_t{1} << 49;

// Two's-complement wrap-around instead of undefined overflow: frames far
// from any real spectrum may overflow Q49.
int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }
int64_t Add(int64_t a, int64_t b) {
  return Wrap(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Mul(int64_t a, int64_t b) {
  return Wrap(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Lets Cascade make the same Add call for double and int64_t.
double Add(double a, double b) { return a + b; }

// v * c for Q49 values, from partial products that fit 64 bits.
int64_t MultiplyQ49(int64_t v, int64_t c) {
  // With v = vh 2^15 + vl and c = ch 2^34 + cl, v c / 2^49 is vh ch plus the three shifted cross
  // terms. For example, v = c = kOne gives vh = 2^34, ch = 2^15, both low parts 0, and the result
  // 2^49, i.e. 1.0.
  const int64_t vh = v >> 15;
  const int64_t vl = v & 0x7fff;
  const int64_t ch = c >> 34;
  const int64_t cl = c & ((int64_t{1} << 34) - 1);
  return Add(Add(Mul(vh, ch), Mul(vh, cl) >> 34),
             Add(Mul(vl, ch) >> 15, Mul(vl, cl) >> 49));
}

// The section cascade shared by both conversions; T is double or int64_t.
template <typename T, typename Multiply, typename Output>
void Cascade(int m, const T* p, const T* q, T* a0, T* a1, T* a2, T* b0,
             T* b1, T* b2, T one, Multiply multiply, Output output) {
  // Odd m gives the even-indexed chain one more section than the odd-indexed one; even m splits
  // them equally.
  const bool odd = m % 2 != 0;
  const int mh1 = odd ? (m + 1) / 2 : m / 2;
  const int mh2 = odd ? (m - 1) / 2 : m / 2;
  for (int i = 0; i <= mh1; ++i) a0[i] = a1[i] = a2[i] = 0;
  for (int i = 0; i <= mh2; ++i) b0[i] = b1[i] = b2[i] = 0;
  // xx is the impulse, one at k = 0 and zero after; xf and xff hold the input one and two steps
  // back.
  T xx = one;
  T xf = 0;
  T xff = 0;
  for (int k = 0; k <= m; ++k) {
    // Odd m feeds the chains the impulse and its difference with the value two steps back. Even m
    // feeds the sum and the difference with the value one step back.
    if (odd) {
      a0[0] = xx;
      b0[0] = Add(xx, -xff);
      xff = xf;
      xf = xx;
    } else {
      a0[0] = Add(xx, xf);
      b0[0] = Add(xx, -xf);
      xf = xx;
    }
    for (int i = 0; i < mh1; ++i) {
      // Section i adds coefficient times the previous input plus the input two steps back to the
      // current input, i.e. 1 + c z^-1 + z^-2, then shifts its delay line.
      a0[i + 1] = Add(Add(a0[i], multiply(a1[i], p[i])), a2[i]);
      a2[i] = a1[i];
      a1[i] = a0[i];
    }
    for (int i = 0; i < mh2; ++i) {
      b0[i + 1] = Add(Add(b0[i], multiply(b1[i], q[i])), b2[i]);
      b2[i] = b1[i];
      b1[i] = b0[i];
    }
    // Response term k is stored at k - 1; FinishPolynomial moves it up one and negates it, giving
    // a[k] = 0.5 * sum.
    if (k != 0) output(k - 1, Add(a0[mh1], b0[mh2]));
    xx = 0;
  }
}

void FinishPolynomial(float* a, int m) {
  // Runs downward so each a[i] is read before it is overwritten.
  for (int i = m - 1; i >= 0; --i) a[i + 1] = -a[i];
  a[0] = 1;
}

}  // namespace

void LspToLpcConverter::Lsp2Lpc(const float* lsp, float* a, int m) {
  if (fixed_point_) {
    Lsp2LpcFixed(lsp, a, m);
  } else {
    Lsp2LpcFloat(lsp, a, m);
  }
}

void LspToLpcConverter::Lsp2LpcFloat(const float* lsp, float* a, int m) {
  if (m > float_size_) {
    // Scratch of 5 m + 6 doubles holds the m frequencies, m section coefficients and three delay
    // lines per chain; a smaller m reuses it.
    float_buffer_.assign(5 * m + 6, 0.0);
    float_size_ = m;
  }
  const int mh1 = (m + 1) / 2;
  const int mh2 = m / 2;
  double* x = float_buffer_.data();
  for (int i = 0; i < m; ++i) x[i] = lsp[i];
  double* p = x + m;
  double* q = p + mh1;
  double* a0 = q + mh2;
  double* a1 = a0 + mh1 + 1;
  double* a2 = a1 + mh1 + 1;
  double* b0 = a2 + mh1 + 1;
  double* b1 = b0 + mh2 + 1;
  double* b2 = b1 + mh2 + 1;
  for (int i = 0; i < mh1; ++i) p[i] = -2 * std::cos(x[2 * i]);
  for (int i = 0; i < mh2; ++i) q[i] = -2 * std::cos(x[2 * i + 1]);
  Cascade<double>(
      m, p, q, a0, a1, a2, b0, b1, b2, 1.0,
      [](double v, double c) { return v * c; },
      [a](int k, double sum) { a[k] = static_cast<float>(-0.5 * sum); });
  FinishPolynomial(a, m);
}

int64_t LspToLpcConverter::FixedSectionCoefficient(float omega) {
  // cos(omega) is taken as sin(omega + pi / 2), with the argument reduced into [-pi, pi].
  float t = omega + kPi / 2;
  if (t > kPi) t = t - 2 * kPi;
  if (t > kPi || t < -kPi) {
    const float n = std::floor(t / kPi);
    t = t - n * kPi;
    if (static_cast<int64_t>(n) % 2 != 0) t = -t;
  }
  // A parabolic sine with 4 / pi and 4 / pi^2, then a refinement step. For example, omega = 0
  // gives t = pi / 2 and s = 2 - 1 = 1, which the refinement leaves unchanged, so the coefficient
  // is -2 kOne.
  float s = 1.27323949f * t - 0.405284733f * t * std::fabs(t);
  s = s + 0.225f * (s * std::fabs(s) - s);
  return -2 * static_cast<int64_t>(static_cast<double>(s) * kOne);
}

void LspToLpcConverter::Lsp2LpcFixed(const float* lsp, float* a, int m) {
  if (m > fixed_size_) {
    // Scratch of 4 m + 6 values; no copy of the frequencies is needed here.
    fixed_buffer_.assign(4 * m + 6, 0);
    fixed_size_ = m;
  }
  const int mh1 = (m + 1) / 2;
  const int mh2 = m / 2;
  int64_t* p = fixed_buffer_.data();
  int64_t* q = p + mh1;
  int64_t* a0 = q + mh2;
  int64_t* a1 = a0 + mh1 + 1;
  int64_t* a2 = a1 + mh1 + 1;
  int64_t* b0 = a2 + mh1 + 1;
  int64_t* b1 = b0 + mh2 + 1;
  int64_t* b2 = b1 + mh2 + 1;
  for (int i = 0; i < mh1; ++i) p[i] = FixedSectionCoefficient(lsp[2 * i]);
  for (int i = 0; i < mh2; ++i) q[i] = FixedSectionCoefficient(lsp[2 * i + 1]);
  Cascade<int64_t>(
      m, p, q, a0, a1, a2, b0, b1, b2, kOne, MultiplyQ49,
      [a](int k, int64_t sum) {
        // The factor is -0.5 / 2^49, which removes the Q49 scale and applies the same -0.5 as the
        // double path.
        a[k] = static_cast<float>(static_cast<double>(sum) *
                                  -8.8817841970012523e-16);
      });
  FinishPolynomial(a, m);
}

void LspToLpcConverter::Release() {
  fixed_buffer_.clear();
  fixed_buffer_.shrink_to_fit();
  float_buffer_.clear();
  float_buffer_.shrink_to_fit();
  // Zero sizes make the next conversion allocate again.
  fixed_size_ = 0;
  float_size_ = 0;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
