/*
 * Implements linear and natural-cubic-spline interpolation over arrays that the caller keeps.
 * Initialize records the pointers, resets state and checks that x is strictly increasing. For
 * splines, SetSplineState builds a tridiagonal system for the coefficients and passes it to
 * SolveTridiagonal. Interpolate finds a segment starting from cached_index_, and Segment evaluates
 * it, so a query near the previous one skips the bisection. Only the two float instantiations are
 * built.
 */
#include "engine/dsp/core/interpolator.h"

#include <new>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

template <typename T, InterpolationKind kKind>
bool InterpolatorBase<T, kKind>::Initialize(const std::vector<T>& x,
                                            const std::vector<T>& y) {
  if (x.size() != y.size()) {
    LYRRA_LOG_ERROR(
        "InterpolatorBase::Initialize: xData size (%d) != yData size (%d)",
        static_cast<int>(x.size()), static_cast<int>(y.size()));
    initialized_ = false;
    return false;
  }
  return Initialize(x.data(), y.data(), static_cast<int>(x.size()));
}

template <typename T, InterpolationKind kKind>
bool InterpolatorBase<T, kKind>::Initialize(const T* x, const T* y, int n) {
  // State is reset before any check, so a refusal leaves initialized_ false and drops the
  // coefficients of an earlier spline.
  cached_index_ = 0;
  x_ = x;
  y_ = y;
  n_ = n;
  last_ = n - 1;
  coefficients_.reset();
  initialized_ = false;
  for (int i = 0; i + 1 < n; ++i) {
    // Equal neighbours are refused too, since Segment divides by the segment width.
    if (x[i] >= x[i + 1]) {
      LYRRA_LOG_ERROR(
          "InterpolatorBase::Initialize: xData are not ordered or contain "
          "equal values (X[%d] <= X[%d]) (%.5e <= %.5e)",
          i + 1, i, static_cast<double>(x[i + 1]), static_cast<double>(x[i]));
      return false;
    }
  }
  // kKind is a template constant, so each instantiation keeps one branch.
  if (kKind == InterpolationKind::kLinear) {
    // Splines refuse fewer than three points themselves.
    if (n < 1) {
      LYRRA_LOG_ERROR("InterpolatorBase::Initialize: no data points");
      return false;
    }
    initialized_ = true;
    return true;
  }
  return SetSplineState();
}

template <typename T, InterpolationKind kKind>
bool InterpolatorBase<T, kKind>::SetSplineState() {
  const int n = n_;
  if (n < 3) {
    // The values are copied to float for JoinFloats; n > 0 guards the range when n is zero or
    // negative.
    std::vector<float> xs(x_, x_ + (n > 0 ? n : 0));
    std::vector<float> ys(y_, y_ + (n > 0 ? n : 0));
    LYRRA_LOG_ERROR(
        "InterpolatorSplines: insufficient number of points (%d) for splines "
        "interpolation. At least 3 are needed. x_data = { %s }, y_data = { %s "
        "}",
        n, JoinFloats(xs.data(), n, " ").c_str(),
        JoinFloats(ys.data(), n, " ").c_str());
    initialized_ = false;
    return false;
  }
  // Holds diagonal, off-diagonal and right-hand side, n doubles each, of which n - 2 are used; the
  // logged 24 * n is these 3n doubles at 8 bytes each.
  std::unique_ptr<double[]> scratch(new (std::nothrow) double[3 * n]);
  if (!scratch) {
    LYRRA_LOG_ERROR(
        "Splines:SetInternalState: cannot allocate temporary buffer (%ld "
        "bytes)",
        static_cast<long>(24) * n);
    return false;
  }
  coefficients_.reset(new (std::nothrow) double[n]);
  if (!coefficients_) {
    LYRRA_LOG_ERROR(
        "InterpolatorSplines: not enough memory to allocate state buffer (%d "
        "elements)",
        n);
    x_ = nullptr;
    y_ = nullptr;
    return false;
  }
  double* diagonal = scratch.get();
  double* off_diagonal = diagonal + n;
  double* rhs = off_diagonal + n;
  double* c = coefficients_.get();
  // Zero end coefficients make the spline natural. For each inner point i the rows below give h0
  // c[i-1] + 2(h0 + h1) c[i] + h1 c[i+1] = 3 (right slope - left slope). Row i's h1 is row i+1's
  // h0, so one off-diagonal array serves both sides.
  c[0] = 0;
  c[n - 1] = 0;
  for (int i = 1; i <= n - 2; ++i) {
    const double h0 = static_cast<double>(x_[i]) - x_[i - 1];
    const double h1 = static_cast<double>(x_[i + 1]) - x_[i];
    diagonal[i - 1] = 2 * (h0 + h1);
    off_diagonal[i - 1] = h1;
    rhs[i - 1] = 3 * ((static_cast<double>(y_[i + 1]) - y_[i]) / h1 -
                      (static_cast<double>(y_[i]) - y_[i - 1]) / h0);
  }
  const int m = n - 2;
  if (m == 1) {
    // Three points give one unknown. For x = {0, 1, 2} and y = {0, 1, 0}, diagonal[0] = 4 and
    // rhs[0] = 3 (-1 - 1) = -6, so c[1] = -1.5.
    c[1] = rhs[0] / diagonal[0];
    initialized_ = true;
  } else {
    // The unknowns are c[1] .. c[n-2]; the end values stay zero.
    initialized_ = SolveTridiagonal(diagonal, off_diagonal, rhs, c + 1, m);
  }
  return initialized_;
}

template <typename T, InterpolationKind kKind>
T InterpolatorBase<T, kKind>::Segment(int i, T x) const {
  const long double h = static_cast<long double>(x_[i + 1]) - x_[i];
  const long double t = static_cast<long double>(x) - x_[i];
  const long double dy = static_cast<long double>(y_[i + 1]) - y_[i];
  if (kKind == InterpolationKind::kLinear) {
    return static_cast<T>(y_[i] + dy * t / h);
  }
  const long double ci = coefficients_[i];
  const long double cj = coefficients_[i + 1];
  // Each segment is the cubic y + b t + c t^2 + d t^3, with b and d derived from c at both ends.
  // In the three-point example, Segment(0, 0.5) has b = 1.5 and d = -0.5, giving 0.5 (1.5 + 0.5
  // (-0.25)) = 0.6875.
  const long double b = dy / h - h * (2 * ci + cj) / 3;
  const long double d = (cj - ci) / (3 * h);
  return static_cast<T>(y_[i] + t * (b + t * (ci + d * t)));
}

template <typename T, InterpolationKind kKind>
T InterpolatorBase<T, kKind>::Interpolate(T x) {
  if (!initialized_) return 0;
  int c = cached_index_;
  // This only logs. With a single point n_ - 2 is -1, so every query logs here and then returns
  // y_[0] through the clamp below.
  if (c < 0 || c > n_ - 2) {
    LYRRA_LOG_ERROR(
        "InterpolatorBase:Interpolate: CachedIndex_ out of bounds [0, %d, %d]",
        c, n_ - 2);
  }
  int lo;
  int hi;
  // Above x_[c] the code tries segment c, then segment c + 1, and otherwise clamps or bisects
  // between c and the last point.
  if (x > x_[c]) {
    // Reached only with a single point, where last_ is 0; with two or more points c stays at most
    // last_ - 1.
    if (c >= last_) {
      cached_index_ = last_;
      return y_[last_];
    }
    if (x <= x_[c + 1]) return Segment(c, x);
    // The next point is the last one and x lies beyond it.
    if (c + 1 >= last_) {
      cached_index_ = last_ - 1;
      return y_[last_];
    }
    if (x <= x_[c + 2]) {
      cached_index_ = c + 1;
      return Segment(c + 1, x);
    }
    if (x >= x_[last_]) {
      cached_index_ = last_ - 1;
      return y_[last_];
    }
    // Bisection keeps x_[lo] <= x < x_[hi] and ends on the segment whose left point is the largest
    // not above x.
    lo = c;
    hi = last_;
  } else {
    if (c <= 0) {
      cached_index_ = 0;
      return y_[0];
    }
    // At or below x_[c], segment c - 1 covers [x_[c-1], x_[c]].
    if (x >= x_[c - 1]) {
      cached_index_ = c - 1;
      return Segment(c - 1, x);
    }
    if (x <= x_[0]) {
      cached_index_ = 0;
      return y_[0];
    }
    // Here x_[0] < x < x_[c-1].
    lo = 0;
    hi = c;
  }
  while (hi > lo + 1) {
    const int mid = (lo + hi) / 2;
    if (x_[mid] > x) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  cached_index_ = lo;
  return Segment(lo, x);
}

template class InterpolatorBase<float, InterpolationKind::kLinear>;
template class InterpolatorBase<float, InterpolationKind::kSplines>;

// Returns an empty string when count is 0 or below.
std::string JoinFloats(const float* values, int count,
                       const std::string& separator) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += FloatToString(values[i]);
  }
  return text;
}

bool SolveTridiagonal(const double* diagonal, const double* off_diagonal,
                      const double* rhs, double* out, int m) {
  // beta holds the pivots, gamma the off-diagonal over the pivot, z the forward-substituted right
  // side, and w z divided by the pivots.
  std::unique_ptr<double[]> scratch(new (std::nothrow) double[4 * m]);
  if (!scratch) return false;
  double* beta = scratch.get();
  double* gamma = beta + m;
  double* z = gamma + m;
  double* w = z + m;
  beta[0] = diagonal[0];
  // gamma is needed only up to j = m - 2, so m = 1 writes none.
  if (m > 1) gamma[0] = off_diagonal[0] / beta[0];
  for (int j = 1; j < m; ++j) {
    beta[j] = diagonal[j] - off_diagonal[j - 1] * gamma[j - 1];
    if (j <= m - 2) gamma[j] = off_diagonal[j] / beta[j];
  }
  z[0] = rhs[0];
  for (int j = 1; j < m; ++j) z[j] = rhs[j] - gamma[j - 1] * z[j - 1];
  for (int j = 0; j < m; ++j) w[j] = z[j] / beta[j];
  out[m - 1] = w[m - 1];
  // Back substitution runs from the last unknown upward.
  for (int j = m - 2; j >= 0; --j) out[j] = w[j] - gamma[j] * out[j + 1];
  return true;
}

}  // namespace lyrra
}  // namespace speech
