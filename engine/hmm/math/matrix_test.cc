/*
 * Checks the dense matrix helpers against hand-worked values and an Eigen reference. It covers
 * resizing, products and their dimension error, rebuilding a matrix from its decomposition,
 * pseudo-inversion of regular and singular matrices, and the breakpoint curve's end extension and
 * coincident points. Inputs come from FromRows, and error paths are checked through a log capture.
 */
#include "engine/hmm/math/matrix.h"

#include <Eigen/SVD>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Takes the column count from the first row, so `rows` must not be empty and every row must be as
// long as the first.
Matrix FromRows(const std::vector<std::vector<float>>& rows) {
  Matrix m(rows.size(), rows[0].size());
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < rows[i].size(); ++j) m.at(i, j) = rows[i][j];
  }
  return m;
}

TEST(MatrixTest, ResizeKeepsTheTopLeftBlock) {
  Matrix m = FromRows({{1, 2}, {3, 4}});
  m.Resize(3, 1);
  EXPECT_EQ(3u, m.rows());
  EXPECT_EQ(1.0f, m.at(0, 0));
  EXPECT_EQ(3.0f, m.at(1, 0));
  EXPECT_EQ(0.0f, m.at(2, 0));
}

TEST(MatrixTest, Multiply) {
  Matrix c;
  ASSERT_TRUE(MultiplyMatrices(FromRows({{1, 2}, {3, 4}}),
                               FromRows({{5}, {6}}), &c));
  EXPECT_EQ(2u, c.rows());
  EXPECT_EQ(1u, c.cols());
  // 17 = 1·5 + 2·6 and 39 = 3·5 + 4·6.
  EXPECT_EQ(17.0f, c.at(0, 0));
  EXPECT_EQ(39.0f, c.at(1, 0));
  ScopedLogCapture log;
  // A 1x2 times a 1x2 gives two columns against one row, so the product is refused with one error.
  EXPECT_FALSE(MultiplyMatrices(FromRows({{1, 2}}), FromRows({{1, 2}}), &c));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Wrong matrix dimensions!")));
}

TEST(MatrixTest, DecompositionReconstructsAndMatchesEigen) {
  const Matrix original =
      FromRows({{4, 1, 0.5}, {1, 3, -1}, {0.5, -1, 2}, {2, 0, 1}});
  Matrix u = original, v;
  std::vector<double> w;
  SingularValueDecomposition(&u, &w, &v);
  ASSERT_EQ(3u, w.size());
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 3; ++j) {
      double sum = 0;
      // Rebuilds entry (i, j) of U diag(w) V^T as the sum over k of U(i,k)·w(k)·V(j,k).
      for (int k = 0; k < 3; ++k) sum += u.at(i, k) * w[k] * v.at(j, k);
      EXPECT_NEAR(original.at(i, j), sum, 1e-5);
    }
  }
  Eigen::MatrixXd e(4, 3);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) e(i, j) = original.at(i, j);
  }
  Eigen::VectorXd expected = Eigen::JacobiSVD<Eigen::MatrixXd>(e)
                                 .singularValues();
  std::vector<double> sorted = w;
  // Sorts the values largest first, because the decomposition returns them in no order and Eigen
  // lists its values in descending order.
  std::sort(sorted.rbegin(), sorted.rend());
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected(k), sorted[k], 1e-5);
}

TEST(MatrixTest, Inversion) {
  Matrix inverse;
  ASSERT_TRUE(InvertMatrix(FromRows({{2, 0}, {0, 4}}), &inverse));
  EXPECT_NEAR(0.5f, inverse.at(0, 0), 1e-6);
  EXPECT_NEAR(0.25f, inverse.at(1, 1), 1e-6);
  EXPECT_NEAR(0.0f, inverse.at(0, 1), 1e-6);
  // A singular matrix gives its pseudo-inverse: [[1,1],[1,1]] / 4.
  Matrix singular = FromRows({{1, 1}, {1, 1}});
  // Using the same matrix as input and output exercises the in-place case the header allows.
  ASSERT_TRUE(InvertMatrix(singular, &singular));
  for (uint32_t i = 0; i < 2; ++i) {
    for (uint32_t j = 0; j < 2; ++j) {
      EXPECT_NEAR(0.25f, singular.at(i, j), 1e-6);
    }
  }
  ScopedLogCapture log;
  EXPECT_FALSE(InvertMatrix(FromRows({{1, 2}}), &inverse));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("only for square matrix")));
}

TEST(LinearBreakpointCurveTest, ExtendsTheEndSegments) {
  const std::vector<float> xs = {0, 10};
  const std::vector<float> ys = {100, 200};
  // x = 5 is halfway from 0 to 10, so the value is 150. At -5 and 20 the single segment's slope of
  // 10 per unit is extended.
  EXPECT_FLOAT_EQ(150, LinearBreakpointCurve::Evaluate(xs, ys, 5));
  EXPECT_FLOAT_EQ(50, LinearBreakpointCurve::Evaluate(xs, ys, -5));
  EXPECT_FLOAT_EQ(300, LinearBreakpointCurve::Evaluate(xs, ys, 20));
  // x = 15 lies on the segment from (10, 10) to (20, 40): 10 + 0.5·30 = 25.
  EXPECT_FLOAT_EQ(
      25, LinearBreakpointCurve::Evaluate({0, 10, 20}, {0, 10, 40}, 15));
}

TEST(LinearBreakpointCurveTest, OnePointAndCoincidentPoints) {
  EXPECT_EQ(LinearBreakpointCurve::Evaluate({4}, {7}, -3), 7.0f);
  // Points 1 and 2 share x = 10: from there on the segment from point 2.
  const std::vector<float> xs = {0, 10, 10, 20};
  const std::vector<float> ys = {0, 5, 50, 60};
  EXPECT_FLOAT_EQ(LinearBreakpointCurve::Evaluate(xs, ys, 5), 2.5f);
  // At x = 10 the first point beyond x is (20, 60), so the segment from (10, 50) gives 50.
  EXPECT_FLOAT_EQ(LinearBreakpointCurve::Evaluate(xs, ys, 10), 50.0f);
  EXPECT_FLOAT_EQ(LinearBreakpointCurve::Evaluate(xs, ys, 15), 55.0f);
  // Both points sit at x = 3, and the later value, 2, holds even to their left.
  EXPECT_EQ(LinearBreakpointCurve::Evaluate({3, 3}, {1, 2}, 0), 2.0f);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
