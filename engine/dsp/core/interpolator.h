// One-dimensional interpolation of a sampled curve: x strictly increasing,
// y anything. Queries are expected in roughly increasing x, so the segment of
// the last query is remembered and its neighbours are tried before a
// bisection.
//
//   InterpolatorSplines spline;
//   if (!spline.Initialize(x, y)) return false;   // logs why
//   float v = spline.Interpolate(0.5f);
//
// The interpolator keeps pointers to the caller's arrays: they must outlive
// it and stay unchanged until the next Initialize. Values left of x[0] are
// y[0], values right of x[n - 1] are y[n - 1]. Not for concurrent use:
// every query updates the cached segment.

#ifndef ENGINE_DSP_CORE_INTERPOLATOR_H_
#define ENGINE_DSP_CORE_INTERPOLATOR_H_

#include <memory>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

enum class InterpolationKind {
  kLinear,  // straight lines between the points
  kSplines  // natural cubic spline (second derivative 0 at both ends)
};

template <typename T, InterpolationKind kKind>
class InterpolatorBase {
 public:
  InterpolatorBase() = default;
  InterpolatorBase(const InterpolatorBase&) = delete;
  InterpolatorBase& operator=(const InterpolatorBase&) = delete;

  // Fails (logging both sizes) when the sizes differ; otherwise the array
  // form over the vectors' data.
  bool Initialize(const std::vector<T>& x, const std::vector<T>& y);

  // Fails when x is not strictly increasing, without points, and for
  // splines with fewer than three points. A failed Initialize leaves the
  // interpolator uninitialised.
  bool Initialize(const T* x, const T* y, int n);

  // The curve at x. An uninitialised interpolator returns 0.
  T Interpolate(T x);

  bool initialized() const { return initialized_; }
  int CachedIndex() const { return cached_index_; }

 private:
  bool SetSplineState();
  T Segment(int i, T x) const;

  bool initialized_ = false;
  int cached_index_ = 0;
  const T* x_ = nullptr;
  const T* y_ = nullptr;
  int n_ = 0;
  int last_ = -1;
  // Half the second derivative at each point; splines only.
  std::unique_ptr<double[]> coefficients_;
};

using InterpolatorLinear = InterpolatorBase<float, InterpolationKind::kLinear>;
using InterpolatorSplines =
    InterpolatorBase<float, InterpolationKind::kSplines>;

// The values formatted with "%f", `separator` between each two.
std::string JoinFloats(const float* values, int count,
                       const std::string& separator);

// Solves the symmetric tridiagonal system of m variables with
// diagonal[0 .. m-1] and off_diagonal[j] coupling variables j and j + 1
// (Thomas elimination). False only when scratch memory is unavailable.
bool SolveTridiagonal(const double* diagonal, const double* off_diagonal,
                      const double* rhs, double* out, int m);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_INTERPOLATOR_H_
