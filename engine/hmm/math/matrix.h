// A small dense matrix library for speaker adaptation: a row-major float
// matrix, its product, singular value decomposition and pseudo-inverse, and
// a piecewise-linear breakpoint curve.

#ifndef ENGINE_HMM_MATH_MATRIX_H_
#define ENGINE_HMM_MATH_MATRIX_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {
namespace hmm {

class Matrix {
 public:
  Matrix() = default;
  Matrix(uint32_t rows, uint32_t cols) { Resize(rows, cols); }

  // Keeps the overlapping top-left block; new elements are 0.
  void Resize(uint32_t rows, uint32_t cols);
  void SetZero() { data_.assign(data_.size(), 0.0f); }

  uint32_t rows() const { return rows_; }
  uint32_t cols() const { return cols_; }
  bool empty() const { return data_.empty(); }
  float& at(uint32_t i, uint32_t j) { return data_[i * cols_ + j]; }
  float at(uint32_t i, uint32_t j) const { return data_[i * cols_ + j]; }

 private:
  std::vector<float> data_;
  uint32_t rows_ = 0;
  uint32_t cols_ = 0;
};

// C = A B; logs "Wrong matrix dimensions!" when A's columns are not B's
// rows. C may not be A or B.
bool MultiplyMatrices(const Matrix& a, const Matrix& b, Matrix* c);

// a = U diag(w) V^T for an m x n matrix a (m >= n): a becomes U, w the n
// singular values (not in any order), v the n x n matrix V.
void SingularValueDecomposition(Matrix* a, std::vector<double>* w, Matrix* v);

// out = the pseudo-inverse of the square matrix a: singular values below
// 1e-8 of the largest count as 0. `out` may be `a`; it must be empty or of
// a's shape. Logs "Matrix inversion is only for square matrix".
bool InvertMatrix(const Matrix& a, Matrix* out);

class LinearBreakpointCurve {
 public:
  // The piecewise-linear curve through (xs[i], ys[i]) at x: the segment
  // before the first point beyond x (from the second on), the end segments
  // extended. xs non-decreasing, at least one point; one point is a
  // constant, and two points at one position give the later one's value.
  static float Evaluate(const std::vector<float>& xs,
                        const std::vector<float>& ys, float x);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_MATH_MATRIX_H_
