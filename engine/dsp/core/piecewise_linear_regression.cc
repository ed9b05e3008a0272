/*
 * Fit checks that x and y match in size, drops every point whose y is NaN or infinite, and passes
 * the rest to Estimate. BuildBasisMatrix writes one hat function per knot across the data points,
 * with row k for knot k and column j for point j, as its (k, j) indexing shows.
 */
#include "engine/dsp/core/piecewise_linear_regression.h"

#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

bool PiecewiseLinearRegression::Fit(const std::vector<float>& data_x,
                                    const std::vector<float>& data_y,
                                    const std::vector<float>& knots,
                                    std::vector<float>* coefficients,
                                    std::vector<float>* fitted) {
  if (data_x.size() != data_y.size()) {
    LYRRA_LOG_ERROR(
        "x/y-axis data should be of equal size: (data_x.size = %d) != "
        "(data_y.size() = %d)",
        static_cast<int>(data_x.size()), static_cast<int>(data_y.size()));
    return false;
  }
  std::vector<float> x;
  std::vector<float> y;
  // Only y is tested; each x passes through unchecked with its y.
  for (size_t i = 0; i < data_y.size(); ++i) {
    if (std::isfinite(data_y[i])) {
      x.push_back(data_x[i]);
      y.push_back(data_y[i]);
    }
  }
  return Estimate(x, y, knots, coefficients, fitted);
}

bool PiecewiseLinearRegression::Estimate(const std::vector<float>&,
                                         const std::vector<float>&,
                                         const std::vector<float>&,
                                         std::vector<float>*,
                                         std::vector<float>*) {
  LYRRA_LOG_ERROR(
      "piecewise linear regression is not supported in Handrel - yet...");
  return false;
}

bool PiecewiseLinearRegression::BuildBasisMatrix(
    const std::vector<float>& data_x, const std::vector<float>& knots,
    BasisMatrix* basis) {
  const int num_knots = static_cast<int>(knots.size());
  const int n = static_cast<int>(data_x.size());
  basis->resize(num_knots, n);
  for (int k = 0; k < num_knots; ++k) {
    const bool first = k == 0;
    const bool last = k == num_knots - 1;
    const float centre = knots[k];
    // The outer knots use the first or last data point as their far edge, or their own centre when
    // there are no points.
    const float left = first ? (n > 0 ? data_x[0] : centre) : knots[k - 1];
    const float right = last ? (n > 0 ? data_x[n - 1] : centre) : knots[k + 1];
    int counted = 0;
    for (int j = 0; j < n; ++j) {
      const float x = data_x[j];
      float value;
      // Rows rise from the previous knot to this one and fall to the next; the first row is 1 up
      // to its centre, and the last row is 1 beyond it. For knots {0, 1, 2} and points {0, 0.5, 1,
      // 1.5, 2}, row 1 holds 0, 0.5, 1, 0.5, 0.
      if (x <= left) {
        value = first ? 1.0f : 0.0f;
      } else if (x <= centre) {
        value = first ? 1.0f : (x - left) / (centre - left);
        ++counted;
      } else if (x <= right) {
        value = last ? 1.0f : (right - x) / (right - centre);
        ++counted;
      } else {
        value = last ? 1.0f : 0.0f;
      }
      (*basis)(k, j) = value;
    }
    // Counted points lie in (left, right]. A row with fewer than two fails the whole build, after
    // the earlier rows are written.
    if (counted < 2) {
      LYRRA_LOG_ERROR(
          "not enough data points to estimate piecewise linear regression "
          "matrix");
      return false;
    }
  }
  // With no knots the loop never runs, and the result is true.
  return true;
}

}  // namespace lyrra
}  // namespace speech
