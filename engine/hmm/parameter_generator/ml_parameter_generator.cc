#include "engine/hmm/parameter_generator/ml_parameter_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// (P y)(t) through the symmetric band.
template <typename Trajectory>
float BandProduct(const MlpgMatrices& m, int T, int W, int t,
                  const Trajectory& y) {
  const float* row = m.band + t * m.band_stride;
  float q = row[0] * y(t);
  for (int j = 1; j < W; ++j) {
    if (t + j < T) q += row[j] * y(t + j);
    if (j <= t) q += m.band[(t - j) * m.band_stride + j] * y(t - j);
  }
  return q;
}

struct GvPoint {
  float mean = 0.0f;
  float variance = 0.0f;
  // The objective the iteration lowers: weighted negative log likelihood
  // of the trajectory plus the GV penalty.
  float objective = 0.0f;
};

// The GV iteration of one dimension over the normal equations in ws.
class GvIteration {
 public:
  GvIteration(const MlpgWorkspace& ws, int d)
      : m_(ws.matrices),
        T_(ws.frames),
        W_(ws.band_width),
        omega_(1.0f / (ws.windows->count() * ws.frames)),
        p_(ws.gv.precisions[d]),
        gv_mean_(ws.gv.means[d]) {}

  // The point x + s delta (delta unread when null).
  GvPoint Evaluate(const float* x, const float* delta, float s) const {
    auto y = [x, delta, s](int t) {
      return delta == nullptr ? x[t] : x[t] + s * delta[t];
    };
    GvPoint point;
    for (int t = 0; t < T_; ++t) point.mean += y(t);
    point.mean /= T_;
    for (int t = 0; t < T_; ++t) {
      point.variance += (y(t) - point.mean) * (y(t) - point.mean);
    }
    point.variance /= T_;
    float lambda = 0.0f;
    for (int t = 0; t < T_; ++t) {
      lambda += omega_ * y(t) *
                (m_.rhs[t] - 0.5f * BandProduct(m_, T_, W_, t, y));
    }
    point.objective = -lambda + 0.5f * p_ * point.variance *
                                    (point.variance - 2.0f * gv_mean_);
    return point;
  }

  // The diagonal Newton step of the objective at x into delta. Divided by
  // |h|: the step over h alone climbs the objective wherever h < 0.
  void Direction(const float* x, const GvPoint& at, float* delta) const {
    auto y = [x](int t) { return x[t]; };
    const float v = at.variance;
    const float dv = -2.0f * p_ * (v - gv_mean_) / T_;
    for (int t = 0; t < T_; ++t) {
      const float q = BandProduct(m_, T_, W_, t, y);
      const float centred = x[t] - at.mean;
      const float h = -omega_ * m_.band[t * m_.band_stride] -
                      (2.0f / (float(T_) * T_)) *
                          (2.0f * p_ * centred * centred +
                           (v - gv_mean_) * (T_ - 1) * p_);
      delta[t] = (omega_ * (m_.rhs[t] - q) + dv * centred) / std::fabs(h);
    }
  }

 private:
  const MlpgMatrices& m_;
  const int T_;
  const int W_;
  const float omega_;
  const float p_;
  const float gv_mean_;
};

// Lowers the objective from x, the scaled trajectory, for at most
// `max_iterations` steps, each taken only when it lowers the objective and
// keeps the variance within [low, high]; a refused step halves the step
// size. Unchecked steps let a heavy GV precision run the variance away.
void IterateGv(const MlpgWorkspace& ws, int d, float low, float high,
               float* x) {
  const GvIteration gv(ws, d);
  float* delta = ws.matrices.work;
  auto acceptable = [low, high](const GvPoint& point, float previous) {
    // Written so that a NaN objective or variance is refused.
    return point.objective <= previous && point.variance >= low &&
           point.variance <= high;
  };
  auto take = [&](float s) {
    for (int t = 0; t < ws.frames; ++t) x[t] += s * delta[t];
  };
  float previous = 1e10f;
  float step = 0.1f;
  // Iteration 0 weighs the start itself, which is always kept.
  GvPoint trial = gv.Evaluate(x, nullptr, 0.0f);
  gv.Direction(x, trial, delta);
  for (uint32_t i = 0; i < ws.gv.max_iterations; ++i) {
    bool accepted = true;
    if (i > 0) {
      trial = gv.Evaluate(x, delta, step);
      accepted = acceptable(trial, previous);
      if (accepted) {
        take(step);
        gv.Direction(x, trial, delta);
      }
    }
    if (!accepted) {
      step *= 0.5f;
    } else if (trial.objective < previous) {
      step *= 1.2f;
    }
    if (std::fabs(trial.objective - previous) < 0.01f) break;
    if (accepted) previous = trial.objective;
  }
  // The step set up by the last iteration.
  if (acceptable(gv.Evaluate(x, delta, step), previous)) take(step);
}

// GV enhancement of dimension d's trajectory in ws.output; skipped when the
// statistics give no finite scale.
void ApplyGv(MlpgWorkspace* ws, int d, const BitVector* mask) {
  const int T = ws->frames;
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
    IterateGv(*ws, d, std::min(v, gv_mean), std::max(v, gv_mean), x);
  }
  for (int t = 0; t < T; ++t) {
    if (mask != nullptr && !mask->Get(t)) continue;
    float& out = ws->output[t * ws->output_stride + d];
    out += (x[t] - out) * ws->gv.weight;
  }
}

// Logs the first window that is not centred.
bool WindowsCentred(const DeltaWindowSet& windows) {
  for (int w = 0; w < windows.count(); ++w) {
    if (windows.left(w) != -windows.right(w)) {
      LYRRA_LOG_ERROR("Window %d is not centred (%d taps left, %d right)", w,
                      -windows.left(w), windows.right(w));
      return false;
    }
  }
  return true;
}

// Every window applied at every frame to y: T N values, frame-major; taps
// outside the utterance are dropped.
std::vector<float> ApplyWindows(const DeltaWindowSet& windows, const float* y,
                                int T) {
  const int N = windows.count();
  std::vector<float> out(static_cast<size_t>(T) * N, 0.0f);
  for (int t = 0; t < T; ++t) {
    for (int w = 0; w < N; ++w) {
      float sum = 0.0f;
      for (int tau = windows.left(w); tau <= windows.right(w); ++tau) {
        if (t + tau >= 0 && t + tau < T) {
          sum += windows.coefficient(w, tau) * y[t + tau];
        }
      }
      out[t * N + w] = sum;
    }
  }
  return out;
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
  if (!WindowsCentred(*ws->windows)) return false;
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

bool MlParameterGenerator::GenerateAndProjectError(
    MlpgWorkspace* ws, const Track& reference,
    std::vector<std::vector<float>>* projected_error,
    std::vector<std::vector<float>>* features) {
  const int T = ws->frames;
  const int M = ws->static_dimension;
  if (!WindowsCentred(*ws->windows)) return false;
  if (reference.num_frames() < T || reference.num_channels() < M) {
    LYRRA_LOG_ERROR("Reference of %d frames and %d channels for %d frames "
                    "of dimension %d",
                    reference.num_frames(), reference.num_channels(), T, M);
    return false;
  }
  std::vector<float> c(T, 0.0f);
  std::vector<float> e(T, 0.0f);
  std::vector<float> x(T, 0.0f);
  projected_error->resize(M);
  features->resize(M);
  for (int d = 0; d < M; ++d) {
    BuildNormalEquations(*ws, d);
    if (!BandLdlDecompose(T, ws->band_width, ws->matrices.band)) {
      return false;
    }
    Solve(*ws, ws->matrices.rhs, c.data());
    for (int t = 0; t < T; ++t) e[t] = c[t] - reference.value(t, d);
    Solve(*ws, e.data(), x.data());
    (*projected_error)[d] = ApplyWindows(*ws->windows, x.data(), T);
    (*features)[d] = ApplyWindows(*ws->windows, c.data(), T);
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
