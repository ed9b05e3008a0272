#include "engine/hmm/parameter_generator/ml_parameter_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Builds P = A'UA and r = A'U mu for static dimension d.
void BuildNormalEquations(const MlpgWorkspace& ws, int d) {
  const int T = ws.frames;
  const int W = ws.band_width;
  const int M = ws.static_dimension;
  const DeltaWindowSet& windows = *ws.windows;
  const MlpgMatrices& m = ws.matrices;
  for (int t = 0; t < T; ++t) {
    m.rhs[t] = 0.0f;
    float* row = m.band + t * m.band_stride;
    std::fill(row, row + W, 0.0f);
    for (int w = 0; w < windows.count(); ++w) {
      for (int k = windows.left(w); k <= windows.right(w); ++k) {
        const int s = t + k;
        if (s < 0 || s >= T) continue;
        const float a = windows.coefficient(w, -k);
        if (a == 0.0f) continue;
        const int index = w * M + d;
        const float u = m.precisions[s * m.precisions_stride + index] * a;
        m.rhs[t] += u * m.means[s * m.means_stride + index];
        for (int j = 0; j < W && t + j < T; ++j) {
          if (j - k > windows.right(w)) break;
          const float b = windows.coefficient(w, j - k);
          if (b != 0.0f) row[j] += b * u;
        }
      }
    }
  }
}

// Solves the factorised system for r into g.
void Solve(const MlpgWorkspace& ws, const float* r, float* g) {
  const int T = ws.frames;
  const int W = ws.band_width;
  const int stride = ws.matrices.band_stride;
  const float* band = ws.matrices.band;
  for (int t = 0; t < T; ++t) {
    float value = r[t];
    for (int k = 1; k <= std::min(t, W - 1); ++k) {
      value -= band[(t - k) * stride + k] * g[t - k];
    }
    g[t] = value;
  }
  for (int t = T - 1; t >= 0; --t) {
    float value = g[t] / band[t * stride];
    for (int j = 1; j < W && t + j < T; ++j) {
      value -= band[t * stride + j] * g[t + j];
    }
    g[t] = value;
  }
}

void MeanAndVariance(const float* x, int T, float* mean, float* variance) {
  float sum = 0.0f;
  for (int t = 0; t < T; ++t) sum += x[t];
  *mean = sum / T;
  float squares = 0.0f;
  for (int t = 0; t < T; ++t) squares += (x[t] - *mean) * (x[t] - *mean);
  *variance = squares / T;
}

// GV enhancement of dimension d's trajectory in ws.output; skipped when the
// statistics give no finite scale.
void ApplyGv(MlpgWorkspace* ws, int d, const BitVector* mask) {
  const int T = ws->frames;
  const int W = ws->band_width;
  const MlpgMatrices& m = ws->matrices;
  float* x = ws->gv.trajectory;
  for (int t = 0; t < T; ++t) x[t] = ws->output[t * ws->output_stride + d];
  float mu = 0.0f;
  float v = 0.0f;
  MeanAndVariance(x, T, &mu, &v);
  const float gv_mean = ws->gv.means[d];
  // A flat trajectory or a GV mean of 0 or less has no finite scale.
  if (!(v > 0.0f) || !(gv_mean > 0.0f)) return;
  const float scale = std::sqrt(gv_mean / v);
  for (int t = 0; t < T; ++t) x[t] = (x[t] - mu) * scale + mu;

  if (ws->gv.max_iterations > 0) {
    BuildNormalEquations(*ws, d);
    const float p = ws->gv.precisions[d];
    const float omega = 1.0f / (ws->windows->count() * T);
    float previous = 1e10f;
    float step = 0.1f;
    for (uint32_t i = 0; i < ws->gv.max_iterations; ++i) {
      MeanAndVariance(x, T, &mu, &v);
      const float dv = -2.0f * p * (v - gv_mean) / T;
      float lambda = 0.0f;
      for (int t = 0; t < T; ++t) {
        const float* row = m.band + t * m.band_stride;
        float q = row[0] * x[t];
        for (int j = 1; j < W; ++j) {
          if (t + j < T) q += row[j] * x[t + j];
          if (j <= t) q += m.band[(t - j) * m.band_stride + j] * x[t - j];
        }
        lambda += omega * x[t] * (m.rhs[t] - 0.5f * q);
        const float h =
            -omega * row[0] -
            (2.0f / (float(T) * T)) * (2.0f * p * (x[t] - mu) * (x[t] - mu) +
                                       (v - gv_mean) * (T - 1) * p);
        m.work[t] = (omega * (m.rhs[t] - q) + dv * (x[t] - mu)) / h;
      }
      const float objective = -lambda + 0.5f * p * v * (v - 2.0f * gv_mean);
      if (objective > previous) step *= 0.5f;
      if (objective < previous) step *= 1.2f;
      for (int t = 0; t < T; ++t) x[t] += step * m.work[t];
      if (std::fabs(objective - previous) < 0.01f) break;
      previous = objective;
    }
  }
  for (int t = 0; t < T; ++t) {
    if (mask != nullptr && !mask->Get(t)) continue;
    float& out = ws->output[t * ws->output_stride + d];
    out += (x[t] - out) * ws->gv.weight;
  }
}

}  // namespace

void MlpgWorkspace::RequiredSize(int T, int D, int M, bool with_gv) {
  // Always from the windows: a single window needs W = 1 too.
  band_width = 2 * windows->max_right() + 1;
  float_count = T * (M + 2 * D + 2 + band_width);
  if (with_gv) float_count += T + 2 * M;
}

void MlpgWorkspace::Assign(float* buffer, const GvModel* gv_model) {
  const int T = frames;
  const int D = values_per_frame;
  const int M = static_dimension;
  const int W = band_width;
  matrices.means = buffer;
  matrices.means_stride = D;
  matrices.precisions = buffer + T * D;
  matrices.precisions_stride = D;
  matrices.band = buffer + 2 * T * D;
  matrices.band_stride = W;
  matrices.work = buffer + 2 * T * D + T * W;
  matrices.rhs = buffer + 2 * T * D + T * W + T;
  output = buffer + 2 * T * D + T * W + 2 * T;
  output_stride = M;
  gv.trajectory = gv.means = gv.precisions = nullptr;
  if (gv_model == nullptr) return;
  if (gv_model->dimension() != M) {
    LYRRA_LOG_WARNING("GV model of dimension %d for a stream of dimension "
                      "%d: no GV",
                      gv_model->dimension(), M);
    return;
  }
  gv.trajectory = buffer + T * (M + W + 2 + 2 * D);
  gv.means = gv.trajectory + T;
  gv.precisions = gv.means + M;
  for (int i = 0; i < M; ++i) {
    gv.means[i] = static_cast<float>(gv_model->mean(i));
    gv.precisions[i] = static_cast<float>(gv_model->variance(i));
  }
}

bool BandLdlDecompose(int T, int W, float* band) {
  if (W < 1) {
    LYRRA_LOG_ERROR("bad band diagonal width (%d)", W);
    return false;
  }
  for (int t = 0; t < T; ++t) {
    const float pivot = band[t * W];
    if (!(pivot > 0.0f)) {
      LYRRA_LOG_ERROR("Matrix not positive definite (%f <= 0.0)", pivot);
      return false;
    }
    if (W == 1 || t == T - 1) continue;
    for (int j = 1; j < W && t + j < T; ++j) {
      float value = band[t * W + j];
      for (int k = 1; k <= t && j + k < W; ++k) {
        value -= band[(t - k) * W + k] * band[(t - k) * W + j + k] *
                 band[(t - k) * W];
      }
      band[t * W + j] = value / pivot;
    }
    float next = band[(t + 1) * W];
    for (int k = 1; k <= std::min(t + 1, W - 1); ++k) {
      const float f = band[(t + 1 - k) * W + k];
      next -= f * f * band[(t + 1 - k) * W];
    }
    band[(t + 1) * W] = next;
  }
  return true;
}

bool MlParameterGenerator::Generate(MlpgWorkspace* ws, bool use_gv,
                                    bool gv_on_first_dimension,
                                    const BitVector* gv_mask) {
  const DeltaWindowSet& windows = *ws->windows;
  for (int w = 0; w < windows.count(); ++w) {
    if (windows.left(w) != -windows.right(w)) {
      LYRRA_LOG_ERROR("Window %d is not centred (%d taps left, %d right)", w,
                      -windows.left(w), windows.right(w));
      return false;
    }
  }
  for (int d = 0; d < ws->static_dimension; ++d) {
    BuildNormalEquations(*ws, d);
    if (!BandLdlDecompose(ws->frames, ws->band_width, ws->matrices.band)) {
      return false;
    }
    Solve(*ws, ws->matrices.rhs, ws->matrices.work);
    for (int t = 0; t < ws->frames; ++t) {
      ws->output[t * ws->output_stride + d] = ws->matrices.work[t];
    }
    if (use_gv && ws->gv.trajectory != nullptr &&
        (d > 0 || gv_on_first_dimension) && ws->frames > 0) {
      ApplyGv(ws, d, gv_mask);
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
