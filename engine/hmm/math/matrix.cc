/*
 * Provides dense float matrix helpers whose elements are stored row after row. Resize keeps the
 * overlapping block. MultiplyMatrices forms a plain triple-loop product.
 * SingularValueDecomposition wraps Eigen's JacobiSVD and returns U in place of the input.
 * InvertMatrix builds a pseudo-inverse from that decomposition, and LinearBreakpointCurve
 * interpolates between breakpoints.
 */
#include "engine/hmm/math/matrix.h"

#include <algorithm>

#include <Eigen/SVD>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

void Matrix::Resize(uint32_t rows, uint32_t cols) {
  // An unchanged, non-empty shape returns at once and keeps the contents.
  if (rows == rows_ && cols == cols_ && !data_.empty()) return;
  std::vector<float> data(static_cast<size_t>(rows) * cols, 0.0f);
  // Copies only the top-left block the two shapes share and leaves the rest zero; for example,
  // resizing 2×3 to 3×2 keeps the 2×2 block.
  for (uint32_t i = 0; i < std::min(rows, rows_); ++i) {
    for (uint32_t j = 0; j < std::min(cols, cols_); ++j) {
      data[i * cols + j] = at(i, j);
    }
  }
  data_.swap(data);
  rows_ = rows;
  cols_ = cols;
}

bool MultiplyMatrices(const Matrix& a, const Matrix& b, Matrix* c) {
  if (a.cols() != b.rows()) {
    LYRRA_LOG_ERROR("Wrong matrix dimensions!");
    return false;
  }
  c->Resize(a.rows(), b.cols());
  for (uint32_t i = 0; i < a.rows(); ++i) {
    for (uint32_t j = 0; j < b.cols(); ++j) {
      float sum = 0;
      for (uint32_t k = 0; k < a.cols(); ++k) sum += a.at(i, k) * b.at(k, j);
      c->at(i, j) = sum;
    }
  }
  return true;
}

void SingularValueDecomposition(Matrix* a, std::vector<double>* w,
                                Matrix* v) {
  const uint32_t m = a->rows();
  const uint32_t n = a->cols();
  Eigen::MatrixXd input(m, n);
  for (uint32_t i = 0; i < m; ++i) {
    for (uint32_t j = 0; j < n; ++j) input(i, j) = a->at(i, j);
  }
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(
      input, Eigen::ComputeThinU | Eigen::ComputeThinV);
  // A thin decomposition gives min(m, n) singular values; the rest of `w` stays zero, as do the
  // columns of `a` and `v` beyond them.
  w->assign(n, 0.0);
  v->Resize(n, n);
  v->SetZero();
  // From here on `a` holds the columns of U, not the input.
  a->SetZero();
  const int k = static_cast<int>(svd.singularValues().size());
  for (int j = 0; j < k; ++j) {
    (*w)[j] = svd.singularValues()(j);
    for (uint32_t i = 0; i < m; ++i) a->at(i, j) = svd.matrixU()(i, j);
    for (uint32_t i = 0; i < n; ++i) v->at(i, j) = svd.matrixV()(i, j);
  }
}

bool InvertMatrix(const Matrix& a, Matrix* out) {
  if (a.rows() != a.cols()) {
    LYRRA_LOG_ERROR("Matrix inversion is only for square matrix");
    return false;
  }
  const uint32_t n = a.rows();
  Matrix u = a;
  std::vector<double> w;
  Matrix v;
  SingularValueDecomposition(&u, &w, &v);
  double w_max = 0;
  for (double value : w) w_max = std::max(w_max, value);
  for (double& value : w) {
    // Singular values below 1e-8 of the largest are treated as zero, which makes the result a
    // pseudo-inverse for singular input.
    if (value < w_max * 1e-8) value = 0;
  }
  Matrix t(n, n);
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      // Multiplies V by the reciprocal singular values column by column. The float cast also
      // zeroes values too small for a float.
      t.at(i, j) = static_cast<float>(w[j]) > 0 ? v.at(i, j) / w[j] : 0;
    }
  }
  // A non-empty `out` keeps its shape, so it must already be n×n.
  if (out->empty()) out->Resize(n, n);
  out->SetZero();
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t k = 0; k < n; ++k) {
      float sum = 0;
      // Forms V·W⁻¹·Uᵀ: the sum runs over row i of t and row k of u.
      for (uint32_t j = 0; j < n; ++j) sum += t.at(i, j) * u.at(k, j);
      out->at(i, k) = sum;
    }
  }
  return true;
}

float LinearBreakpointCurve::Evaluate(const std::vector<float>& xs,
                                      const std::vector<float>& ys, float x) {
  const size_t m = xs.size();
  // Precondition: `xs` is non-empty and ascending. A single point gives a constant.
  if (m == 1) return ys[0];
  size_t b = m - 1;
  // Finds the first breakpoint above x. When there is none, the last segment is used, so values
  // past either end are extrapolated; for example, xs {0, 10}, ys {0, 100} and x 15 give 150.
  for (size_t i = 1; i < m; ++i) {
    if (xs[i] > x) {
      b = i;
      break;
    }
  }
  const size_t a = b - 1;
  // Two points at one position would divide by zero.
  if (xs[b] == xs[a]) return ys[b];
  return ys[a] + (x - xs[a]) * (ys[b] - ys[a]) / (xs[b] - xs[a]);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
