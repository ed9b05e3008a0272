/*
 * Checks each distance on hand-built frames whose results can be worked out by hand.
 */
#include "engine/unit_selection/core/mfcc_distance.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(MfccDistanceTest, EuclideanOverThirteenCoefficients) {
  std::vector<float> a(kMfccCoefficients, 1.0f);
  std::vector<float> b = a;
  EXPECT_EQ(MfccDistance(a, b), 0.0f);
  b[0] = 4.0f;
  // The differences 3 and 4 give sqrt(9 + 16) = 5.
  b[12] = 5.0f;
  a.push_back(100.0f);  // past the 13th value: not read
  // a's extra 14th value is never read, so the result stays 5 even though the vectors differ in
  // size.
  EXPECT_FLOAT_EQ(MfccDistance(a, b), 5.0f);
  EXPECT_FLOAT_EQ(MfccDistance(a.data(), b.data()), 5.0f);
}

TEST(MfccDistanceTest, NormalisedDividesWherePositive) {
  std::vector<float> a(kMfccCoefficients, 0.0f);
  std::vector<float> b(kMfccCoefficients, 0.0f);
  b[0] = 6.0f;
  b[1] = 4.0f;
  b[2] = 1.0f;
  const std::vector<float> zero(kMfccCoefficients, 0.0f);
  EXPECT_FLOAT_EQ(NormalisedMfccDistance(a, b, zero), MfccDistance(a, b));
  std::vector<float> stdv(kMfccCoefficients, -1.0f);
  // Coefficient 0 gives 6 / 2 = 3, coefficient 1 (stdv 0) gives 4 and coefficient 2 (stdv -1)
  // gives 1, so the sum is 9 + 16 + 1 = 26.
  stdv[0] = 2.0f;  // 6 / 2 = 3
  stdv[1] = 0.0f;  // 4 plain
  EXPECT_FLOAT_EQ(NormalisedMfccDistance(a, b, stdv), std::sqrt(26.0f));
}

TEST(MfccDistanceTest, JoinDistanceIsRelativeToTheTypicalJoin) {
  std::vector<float> a(kMfccCoefficients, 0.0f);
  std::vector<float> b = a;
  const std::vector<float> stdv(kMfccCoefficients, 0.0f);
  EXPECT_EQ(MfccJoinDistance(a, b, stdv, 2.0f, 1.0f), 0.0f);
  b[3] = 3.0f;
  // With an all-zero stdv, the scaled distance d is the plain one, 3, and these results come from
  // RelativeDifference for that d.
  EXPECT_FLOAT_EQ(MfccJoinDistance(a, b, stdv, 5.0f, 0.5f), 4.0f);
  EXPECT_FLOAT_EQ(MfccJoinDistance(a, b, stdv, -5.0f, 0.0f), 1.6f);
  EXPECT_EQ(MfccJoinDistance(a, b, stdv, 0.0f, 0.0f), 0.0f);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
