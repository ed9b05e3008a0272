/*
 * Tests that Fit logs and rejects x/y arrays of different sizes, fails on every other input
 * without touching its fitted output, and that BuildBasisMatrix lays out one hat function per knot
 * and refuses a knot whose support holds a single point.
 */
#include "engine/dsp/core/piecewise_linear_regression.h"

#include <cmath>
#include <limits>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(PiecewiseLinearRegressionTest, FitChecksSizesThenIsUnsupported) {
  std::vector<float> fitted = {5};
  ScopedLogCapture log;
  // Three x values against four y values fail the size check and produce the first logged message.
  EXPECT_FALSE(PiecewiseLinearRegression::Fit({1, 2, 3}, {1, 2, 3, 4}, {1},
                                              nullptr, &fitted));
  // The sizes match, so the NaN point is dropped and Estimate runs and fails; it logs the second
  // message.
  EXPECT_FALSE(PiecewiseLinearRegression::Fit(
      {1, 2}, {1, std::numeric_limits<float>::quiet_NaN()}, {1}, nullptr,
      &fitted));
  // Empty arrays also have equal sizes, so they get past the check as well and produce the third
  // message.
  EXPECT_FALSE(
      PiecewiseLinearRegression::Fit({}, {}, {}, nullptr, &fitted));
  // Fitted still holds its single 5, so no failing call resized or wrote it.
  EXPECT_THAT(fitted, ElementsAre(5));
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(HasSubstr("x/y-axis data should be of equal size: "
                            "(data_x.size = 3) != (data_y.size() = 4)"),
                  HasSubstr("piecewise linear regression is not supported in "
                            "Handrel - yet..."),
                  HasSubstr("piecewise linear regression is not supported")));
}

TEST(PiecewiseLinearRegressionTest, BasisMatrix) {
  PiecewiseLinearRegression::BasisMatrix basis;
  ASSERT_TRUE(PiecewiseLinearRegression::BuildBasisMatrix({0, 1, 2, 3, 4},
                                                          {0, 2, 4}, &basis));
  ASSERT_EQ(basis.rows(), 3);
  ASSERT_EQ(basis.cols(), 5);
  // Knots 0, 2 and 4 give hats two units wide. At x = 1 the first hat has fallen to (2 - 1) / 2 =
  // 0.5 and the middle hat has risen to 0.5, while the last hat is still 0.
  const float want[3][5] = {
      {1, 0.5, 0, 0, 0}, {0, 0.5, 1, 0.5, 0}, {0, 0, 0, 0.5, 1}};
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 5; ++j) EXPECT_FLOAT_EQ(basis(k, j), want[k][j]);
  }
}

TEST(PiecewiseLinearRegressionTest, KnotWithOnePointFails) {
  PiecewiseLinearRegression::BasisMatrix basis;
  ScopedLogCapture log;
  // The middle knot's support (1, 9] holds the single point 3.
  EXPECT_FALSE(PiecewiseLinearRegression::BuildBasisMatrix(
      {0, 0.5f, 1, 3, 9.5f, 10}, {1, 5, 9}, &basis));
  // Exactly one error is expected, from the knot at 5.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("not enough data points to estimate "
                                    "piecewise linear regression matrix")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
