/*
 * Checks both interpolators against hand-derived values, clamping at both ends, the segment cache
 * over jumps, every refusal with its exact log text, a single-point table, and SolveTridiagonal on
 * a system with a known solution.
 */
#include "engine/dsp/core/interpolator.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

TEST(InterpolatorTest, SplineThroughThreePoints) {
  const std::vector<float> x = {0, 1, 2};
  const std::vector<float> y = {0, 1, 0};
  InterpolatorSplines spline;
  ASSERT_TRUE(spline.Initialize(x, y));
  // Both halves give 0.6875 because the data is symmetric about x = 1.
  EXPECT_FLOAT_EQ(spline.Interpolate(0.5f), 0.6875f);
  EXPECT_FLOAT_EQ(spline.Interpolate(1.5f), 0.6875f);
  EXPECT_FLOAT_EQ(spline.Interpolate(1.0f), 1.0f);
  EXPECT_EQ(spline.Interpolate(-3.0f), 0.0f);
  // x = 2 is the last point and reads exactly y[2].
  EXPECT_EQ(spline.Interpolate(2.0f), 0.0f);
  EXPECT_EQ(spline.Interpolate(9.0f), 0.0f);
}

// The uneven spacing 0, 0.5, 2, 4.5, ..., 32 gives the solver seven unknowns with differing rows.
// Left of 0 the value is y[0] = -1, and right of 32 it is 95.
TEST(InterpolatorTest, SplineSolvesLongerSystems) {
  // A natural spline reproduces a straight line exactly.
  std::vector<float> x, y;
  for (int i = 0; i < 9; ++i) {
    x.push_back(i * i * 0.5f);
    y.push_back(3 * x.back() - 1);
  }
  InterpolatorSplines spline;
  ASSERT_TRUE(spline.Initialize(x, y));
  for (float q = -1; q < 34; q += 0.37f) {
    EXPECT_NEAR(spline.Interpolate(q),
                q < 0 ? -1 : (q > 32 ? 95 : 3 * q - 1), 1e-4) << q;
  }
}

TEST(InterpolatorTest, LinearTable) {
  const std::vector<float> x = {1, 2, 3, 4, 5};
  const std::vector<float> y = {-8, -8, -8.5, -9, -10};
  InterpolatorLinear linear;
  ASSERT_TRUE(linear.Initialize(x, y));
  // Halfway between -8 and -8.5.
  EXPECT_FLOAT_EQ(linear.Interpolate(2.5f), -8.25f);
  EXPECT_FLOAT_EQ(linear.Interpolate(0.0f), -8.0f);
  EXPECT_FLOAT_EQ(linear.Interpolate(7.0f), -10.0f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(linear.Interpolate(x[i]), y[i]);
}

TEST(InterpolatorTest, CachedIndexStaysInRangeAfterJumps) {
  std::vector<float> x, y;
  for (int i = 0; i < 100; ++i) {
    x.push_back(i);
    y.push_back(i * 2.0f);
  }
  InterpolatorLinear linear;
  ASSERT_TRUE(linear.Initialize(x, y));
  ScopedLogCapture log;
  // Alternating far, near and out-of-range queries drive Interpolate through the neighbour checks,
  // both clamps and both bisections. For example, 1e6 from segment 0 clamps to 198 and caches 98.
  for (float q : {1e6f, 50.5f, -1e6f, 98.9f, 99.5f, 0.5f, 150.0f, 3.2f,
                  -0.1f, 73.3f}) {
    const float want = q <= 0 ? 0 : (q >= 99 ? 198 : 2 * q);
    EXPECT_FLOAT_EQ(linear.Interpolate(q), want) << q;
    EXPECT_GE(linear.CachedIndex(), 0);
    EXPECT_LE(linear.CachedIndex(), 98);
  }
  // With 100 points the cache stays in [0, 98], so nothing is logged.
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST(InterpolatorTest, RefusedData) {
  ScopedLogCapture log;
  InterpolatorLinear linear;
  const std::vector<float> equal_x = {0, 1, 1, 2};
  const std::vector<float> y4 = {0, 1, 2, 3};
  EXPECT_FALSE(linear.Initialize(equal_x, y4));
  EXPECT_FALSE(linear.initialized());
  EXPECT_EQ(linear.Interpolate(0.5f), 0.0f);
  const std::vector<float> y5 = {0, 1, 2, 3, 4};
  // y4 used as x is ordered, so only the size mismatch is refused here.
  EXPECT_FALSE(linear.Initialize(y4, y5));
  EXPECT_FALSE(linear.initialized());
  InterpolatorSplines spline;
  const std::vector<float> x2 = {0.5f, 1};
  const std::vector<float> y2 = {3, -4};
  // Two points are enough for linear interpolation but not for splines.
  EXPECT_FALSE(spline.Initialize(x2, y2));
  EXPECT_EQ(spline.Interpolate(0.7f), 0.0f);
  // The three refusals are logged in call order, with values printed to six decimals.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          EndsWith("] InterpolatorBase::Initialize: xData are not ordered or "
                   "contain equal values (X[2] <= X[1]) (1.00000e+00 <= "
                   "1.00000e+00)"),
          EndsWith("] InterpolatorBase::Initialize: xData size (4) != yData "
                   "size (5)"),
          EndsWith("] InterpolatorSplines: insufficient number of points (2) "
                   "for splines interpolation. At least 3 are needed. x_data "
                   "= { 0.500000 1.000000 }, y_data = { 3.000000 -4.000000 "
                   "}")));

  // An empty set has no point to give.
  log.Clear();
  const std::vector<float> none;
  // Two empty vectors pass the size check and the order loop, leaving only the no-points refusal.
  EXPECT_FALSE(linear.Initialize(none, none));
  EXPECT_FALSE(linear.initialized());
  EXPECT_EQ(linear.Interpolate(0.5f), 0.0f);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] InterpolatorBase::Initialize: no data "
                                   "points")));
}

TEST(InterpolatorTest, SinglePointLogsCachedIndexAndGivesItsValue) {
  const float x = 1;
  const float y = 5;
  InterpolatorLinear linear;
  ASSERT_TRUE(linear.Initialize(&x, &y, 1));
  ScopedLogCapture log;
  EXPECT_EQ(linear.Interpolate(7.0f), 5.0f);
  EXPECT_EQ(linear.Interpolate(-7.0f), 5.0f);
  // Each query logs the bounds message, c = 0 against n_ - 2 = -1, and still returns y.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] InterpolatorBase:Interpolate: "
                                   "CachedIndex_ out of bounds [0, 0, -1]"),
                          EndsWith("out of bounds [0, 0, -1]")));
}

TEST(SolveTridiagonalTest, SolvesSymmetricSystem) {
  const double diagonal[] = {4, 5, 6, 7};
  const double off[] = {1, 2, 3};
  const double want[] = {1, -2, 3, 0.5};
  double rhs[4];
  for (int i = 0; i < 4; ++i) {
    // rhs = A * want for the symmetric tridiagonal A, so the solver must recover want.
    rhs[i] = diagonal[i] * want[i] + (i > 0 ? off[i - 1] * want[i - 1] : 0) +
             (i < 3 ? off[i] * want[i + 1] : 0);
  }
  double out[4];
  ASSERT_TRUE(SolveTridiagonal(diagonal, off, rhs, out, 4));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], want[i], 1e-12);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
