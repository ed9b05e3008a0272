/*
 * Exercises TransformGaussian on hand-built transforms. It covers the identity in both modes, and
 * blocks with a leftover value. It also covers a transform that leaves a dimension uncovered, plus
 * the two dimension failures with the log lines each one produces.
 */
#include "engine/hmm/core/adaptation_transform.h"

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

// Builds a proto with one block per inner vector, its values copied in order, plus the bias.
LinearTransformProto Transform(const std::vector<std::vector<float>>& blocks,
                               const std::vector<float>& bias) {
  LinearTransformProto xform;
  for (const std::vector<float>& values : blocks) {
    auto* block = xform.add_blocks();
    for (float v : values) block->add_vals(v);
  }
  for (float b : bias) xform.add_bias(b);
  return xform;
}

TEST(AdaptationTransformTest, Identity) {
  // A single 3 x 3 identity with zero bias must leave both arrays unchanged in either mode.
  const LinearTransformProto identity =
      Transform({{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0});
  for (bool accurate : {false, true}) {
    std::vector<float> means = {1, -2, 3};
    std::vector<float> variances = {0.5f, 2, 0.25f};
    ASSERT_TRUE(TransformGaussian(identity, accurate, &means, &variances));
    EXPECT_EQ((std::vector<float>{1, -2, 3}), means);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR((std::vector<float>{0.5f, 2, 0.25f})[i], variances[i],
                  1e-5);
    }
  }
}

TEST(AdaptationTransformTest, BlocksAlongTheDiagonal) {
  // Blocks of 2 and 1; the fifth value of the first block is ignored.
  const LinearTransformProto xform =
      Transform({{0, 1, 2, 0, 99}, {3}}, {1, 1, 1});
  std::vector<float> means = {2, 3, 4};
  std::vector<float> variances = {1, 4, 2};
  ASSERT_TRUE(TransformGaussian(xform, false, &means, &variances));
  // A (mean - b) with mean - b = (1, 2, 3).
  EXPECT_EQ((std::vector<float>{2, 2, 9}), means);
  // diag(A diag(v) A^T): (4, 4 * 1, 9 * 2).
  EXPECT_EQ((std::vector<float>{4, 4, 18}), variances);
}

TEST(AdaptationTransformTest, PartialCover) {
  const LinearTransformProto xform = Transform({{2}}, {0, 0});
  std::vector<float> means = {1, 5}, variances = {1, 1};
  ASSERT_TRUE(TransformGaussian(xform, false, &means, &variances));
  // The uncovered second mean stays 5, while its variance row gets nothing and becomes 0.
  EXPECT_EQ((std::vector<float>{2, 5}), means);
  EXPECT_EQ((std::vector<float>{4, 0}), variances);
  means = {1, 5};
  variances = {1, 1};
  ASSERT_TRUE(TransformGaussian(xform, true, &means, &variances));
  EXPECT_NEAR(4, variances[0], 1e-4);
  // The reciprocal hits its 1e30 ceiling because the inverse's diagonal entry was at or below
  // 1e-30.
  EXPECT_FLOAT_EQ(1e30f, variances[1]);
}

TEST(AdaptationTransformTest, Failures) {
  ScopedLogCapture log;
  std::vector<float> means = {1, 2}, variances = {1, 1};
  // The 2 x 2 block fits two dimensions, so the variances pass and the bias of size 1 fails at the
  // mean step.
  EXPECT_FALSE(TransformGaussian(Transform({{1, 0, 0, 1}}, {0}), false,
                                 &means, &variances));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Wrong bias size (xform bias dim: 1, vec "
                                    "dim: 2)!"),
                          HasSubstr("Failed to transform means!")));
  log.Clear();
  // Blocks of 2 and 1 do not fit two dimensions.
  EXPECT_FALSE(TransformGaussian(Transform({{1, 0, 0, 1}, {1}}, {0, 0}),
                                 false, &means, &variances));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Wrong matrix dimensions!"),
                          HasSubstr("Failed to transform variances!")));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
