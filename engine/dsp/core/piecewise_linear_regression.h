// Continuous piecewise-linear fit with given knots. Only the argument check
// and the basis matrix are provided: the estimation itself reports that it
// is not supported, so every Fit past the size check fails.

#ifndef ENGINE_DSP_CORE_PIECEWISE_LINEAR_REGRESSION_H_
#define ENGINE_DSP_CORE_PIECEWISE_LINEAR_REGRESSION_H_

#include <vector>

#include <Eigen/Dense>

namespace speech {
namespace lyrra {

class PiecewiseLinearRegression {
 public:
  // Knots by data points, column-major.
  using BasisMatrix = Eigen::MatrixXf;

  PiecewiseLinearRegression() = delete;

  // False with a logged error when the sizes differ; otherwise drops the
  // points with a non-finite y and runs Estimate, which fails. Neither
  // output is touched.
  static bool Fit(const std::vector<float>& data_x,
                  const std::vector<float>& data_y,
                  const std::vector<float>& knots,
                  std::vector<float>* coefficients,
                  std::vector<float>* fitted);

  // Hat functions, one row per knot, the outer ones held at 1 beyond the
  // end knots. False (logged) when a knot's support holds fewer than two
  // points; rows filled before stay.
  static bool BuildBasisMatrix(const std::vector<float>& data_x,
                               const std::vector<float>& knots,
                               BasisMatrix* basis);

 private:
  static bool Estimate(const std::vector<float>& data_x,
                       const std::vector<float>& data_y,
                       const std::vector<float>& knots,
                       std::vector<float>* coefficients,
                       std::vector<float>* fitted);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_DSP_CORE_PIECEWISE_LINEAR_REGRESSION_H_
