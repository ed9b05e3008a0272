#include "engine/unit_selection/core/shared_cost_functions.h"

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(SharedCostFunctionsTest, RelativeDifferenceFallsBackToTheReference) {
  const struct {
    float x, reference, scale, expected;
  } kCases[] = {{3, 5, 0, 0.4f},    // by the reference
                {3, 0, 0, 0},       // nothing to divide by
                {3, 5, 2, 1},       // by the scale
                {3, -5, 0, -1.6f},  // a negative reference keeps its sign
                {3, 5, -2, 0.4f}};  // a negative scale is unusable
  for (const auto& c : kCases) {
    EXPECT_FLOAT_EQ(RelativeDifference(c.x, c.reference, c.scale), c.expected)
        << c.x << " " << c.reference << " " << c.scale;
  }
}

TEST(SharedCostFunctionsTest, WeightsAndDifferences) {
  EXPECT_FLOAT_EQ(WeightedCost(2, 3, 5, true), 6);
  EXPECT_FLOAT_EQ(WeightedCost(2, 3, 5, false), 10);
  EXPECT_FLOAT_EQ(AbsDiff(1, 4), 3);
  EXPECT_FLOAT_EQ(AbsDiff(4, 1), 3);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
