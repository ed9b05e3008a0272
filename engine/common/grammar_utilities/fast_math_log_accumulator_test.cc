#include "engine/common/grammar_utilities/fast_math_log_accumulator.h"

#include <cmath>
#include <limits>

#include <fst/vector-fst.h>
#include <gtest/gtest.h>

namespace fst {
namespace grm_utils {
namespace internal {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(FastMathLogAccumulatorTest, LogSumStepStaysInRange) {
  EXPECT_NEAR(FastLogPosExp(0), std::log(2.0), 1e-6);
  EXPECT_NEAR(FastLogPosExp(3), std::log1p(std::exp(-3.0)), 1e-5);
  // Far beyond the fast exponent's range, and not-a-number: no term.
  EXPECT_EQ(FastLogPosExp(kInfinity), 0);
  EXPECT_EQ(FastLogPosExp(2000), 0);
  EXPECT_EQ(FastLogPosExp(std::nan("")), 0);
}

TEST(FastMathLogAccumulatorTest, SumsInTheLogSemiring) {
  FastMathLogAccumulator<StdArc> accumulator;
  EXPECT_NEAR(accumulator.Sum(1, 1).Value(), 1 - std::log(2.0), 1e-6);
  EXPECT_EQ(accumulator.Sum(kInfinity, 2.5).Value(), 2.5);
  EXPECT_EQ(accumulator.Sum(2.5, kInfinity).Value(), 2.5);
}

// A state with enough arcs gets stored cumulative weights; sums over any
// range of its arcs agree with adding the arcs one by one.
TEST(FastMathLogAccumulatorTest, RangeSumsUseTheStoredWeights) {
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  for (int i = 0; i < 45; ++i) {
    fst.AddArc(0, StdArc(i + 1, i + 1, 0.1f * (i % 7), 1));
  }
  FastMathLogAccumulator<StdArc> accumulator;
  accumulator.Init(fst);
  ASSERT_FALSE(accumulator.Error());
  accumulator.SetState(0);
  for (const auto& range : {std::pair<int, int>{0, 45}, {3, 27}, {10, 20},
                            {11, 19}, {0, 5}, {40, 45}}) {
    double expected = kInfinity;
    for (int i = range.first; i < range.second; ++i) {
      const double w = 0.1f * (i % 7);
      expected = expected == kInfinity
                     ? w
                     : std::min(expected, w) -
                           std::log1p(std::exp(-std::fabs(expected - w)));
    }
    ArcIterator<VectorFst<StdArc>> aiter(fst, 0);
    EXPECT_NEAR(accumulator
                    .Sum(StdArc::Weight::Zero(), &aiter, range.first,
                         range.second)
                    .Value(),
                expected, 1e-4)
        << range.first << " " << range.second;
  }
}

}  // namespace
}  // namespace internal
}  // namespace grm_utils
}  // namespace fst
