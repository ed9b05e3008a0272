/*
 * Adjusts one frame of cepstral coefficients by a factor smoothed over time. Apply filters next[0]
 * against two stored values, shifts that history, then applies an exponential lifter to
 * coefficients 1..n-1. It applies the lifter either directly or, with high_pass_, as a change
 * passed through a correction matrix built once. With deemphasis_ a fixed table is added before
 * and removed after. Coefficient 0 is never changed, and history must be fed every frame in order.
 */
#include "engine/hmm/dsp/cepstral_emphasis_scaler.h"

#include <algorithm>
#include <cmath>

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr int kN = CepstralEmphasisScaler::kMaxCoefficients;

// The de-emphasis cepstrum; index 0 is never read.
const float kDeemphasis[kN] = {
    -1.18911767f,    -1.32482576f,    -0.321154803f,   -0.271625847f,
    -0.159792125f,   -0.123912126f,   -0.0905466825f,  -0.0712636858f,
    -0.0560392886f,  -0.0452143438f,  -0.0367661156f,  -0.0302632321f,
    -0.0250931196f,  -0.0209614392f,  -0.0176105052f,  -0.0148726124f,
    -0.0126158679f,  -0.0107437549f,  -0.00918112881f, -0.00787010603f,
    -0.00676501589f, -0.00582967838f, -0.00503507676f, -0.00435778638f,
    -0.00377874379f, -0.00328234048f, -0.00285571744f, -0.0024882257f,
    -0.00217100303f, -0.00189664226f, -0.00165892637f, -0.00145261863f,
    -0.00127329282f, -0.0011171957f,  -0.000981135992f, -0.000862392655f,
    -0.000758639653f, -0.000667884306f, -0.000588415773f, -0.000378530647f};

// The high-pass correction matrix (rows and columns 1 .. 39 used): a
// diagonal rising from 0.85373 to 0.94639 and negative off-diagonal terms
// that decay away from it, -0.14898 next to the first diagonal entry.
struct HighPassMatrix {
  // At j = 1 the diagonal is 0.85373 and side 0.14898; at j = 39 it is 0.94639 and side ≈ 0.0546.
  // Row and column 0 stay 0.
  HighPassMatrix() {
    for (int j = 1; j < kN; ++j) {
      const float diagonal = 0.85373f + (0.94639f - 0.85373f) * (j - 1) / 38;
      const float side = 0.14898f * (1 - diagonal) / (1 - 0.85373f);
      for (int i = 1; i < kN; ++i) {
        h[j][i] = i == j ? diagonal
                         : -side * std::pow(0.87f, std::abs(i - j) - 1.0f);
      }
    }
  }
  float h[kN][kN] = {};
};

const HighPassMatrix& GetHighPass() {
  // A function-local static, built on the first high-pass call and reused after.
  static const HighPassMatrix matrix;
  return matrix;
}

}  // namespace

void CepstralEmphasisScaler::Apply(int n, const float* next, float* v,
                                   float* history) const {
  // Weights 0.15, 0.7, 0.15 over two earlier next[0] values and the new one; the history shifts
  // before the null check so every frame advances it.
  const float y = static_cast<float>(0.15 * history[0] + 0.7 * history[1] +
                                     0.15 * next[0]);
  history[0] = history[1];
  history[1] = next[0];
  // A null v only advances the history.
  if (v == nullptr) return;
  // Capping n at kMaxCoefficients keeps lifter, change and the table reads in bounds.
  n = std::min(n, kN);
  float lifter[kN];
  // When y * scale_ is 0 every factor is 1, so the frame comes out unchanged on either path.
  for (int i = 0; i < n; ++i) lifter[i] = std::exp(y * scale_ * i);
  if (deemphasis_) {
    for (int i = 1; i < n; ++i) v[i] += kDeemphasis[i];
  }
  if (high_pass_) {
    const HighPassMatrix& matrix = GetHighPass();
    float change[kN];
    // The matrix spreads each coefficient's lifter change over its neighbours instead of scaling
    // each coefficient alone.
    for (int i = 1; i < n; ++i) change[i] = v[i] * (lifter[i] - 1);
    for (int j = 1; j < n; ++j) {
      float sum = 0;
      for (int i = 1; i < n; ++i) sum += matrix.h[j][i] * change[i];
      v[j] += sum;
    }
  } else {
    for (int i = 1; i < n; ++i) v[i] *= lifter[i];
  }
  if (deemphasis_) {
    // Removing the table after the lifter gives v' = (v + d) * lifter - d, scaling around the
    // de-emphasis offset rather than around zero.
    for (int i = 1; i < n; ++i) v[i] -= kDeemphasis[i];
  }
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
