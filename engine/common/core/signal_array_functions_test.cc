/*
 * Tests the signal routines on small hand-computed arrays: autocorrelation with lags past the
 * frame and a negative order, the recursive filter on its filtered previous sample, and a table of
 * gain cases. The gain cases use a unit signal, so y shows the gain at each sample.
 */
#include "engine/common/core/signal_array_functions.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;

TEST(AutocorrelationTest, LagsPastTheFrameAreZero) {
  const double x[] = {1, 2, 3};
  // The -1 fills show which slots get written. {1, 2, 3} gives 1 + 4 + 9 = 14, 2 + 6 = 8 and 3.
  std::vector<double> r(3, -1);
  Autocorrelation(x, 3, 2, r.data());
  EXPECT_THAT(r, ElementsAre(14, 8, 3));

  r.assign(5, -1);
  Autocorrelation(x, 3, 4, r.data());
  EXPECT_THAT(r, ElementsAre(14, 8, 3, 0, 0));

  r.assign(1, -1);
  // Order -1 writes nothing.
  Autocorrelation(x, 3, -1, r.data());
  EXPECT_THAT(r, ElementsAre(-1));
}

TEST(FirstOrderRecursiveFilterTest, UsesTheFilteredPreviousSample) {
  std::vector<double> x = {1, 0, 0};
  FirstOrderRecursiveFilter(x.data(), 3, -0.5);
  // c = -0.5 adds half the filtered previous sample: 1, 0.5, 0.25.
  EXPECT_THAT(x, ElementsAre(1, 0.5, 0.25));

  std::vector<double> y = {2, 3};
  FirstOrderRecursiveFilter(y.data(), 2, 1.0);
  // With c = 1: 2, then 3 - 2 = 1.
  EXPECT_THAT(y, ElementsAre(2, 1));
}

struct GainsCase {
  const char* name;
  std::vector<int> marks;
  std::vector<double> denominators;
  std::vector<double> numerators;
  int length;
  std::vector<double> expected;
};

TEST(ApplyInterpolatedGainsTest, Cases) {
  // In "marks beyond the signal", gain rises from 0 at mark 1 to 10 at mark 10 over 9 steps, so
  // samples 2 and 3 get 10/9 and 20/9. In "first mark beyond", the first gain of 2 fills all three
  // samples.
  const GainsCase cases[] = {
      {"interpolates between marks",
       {2, 6},
       {1, 1},
       {1, 3},
       8,
       {1, 1, 1, 1.5, 2, 2.5, 3, 3}},
      {"zero denominator means gain 0",
       {1, 3},
       {0, 1},
       {5, 2},
       5,
       {0, 0, 1, 2, 2}},
      {"single mark", {2}, {2}, {1}, 4, {0.5, 0.5, 0.5, 0.5}},
      {"repeated mark is skipped",
       {1, 1, 3},
       {1, 1, 1},
       {1, 1, 3},
       4,
       {1, 1, 2, 3}},
      {"marks beyond the signal",
       {1, 10, 20},
       {1, 1, 1},
       {0, 10, 0},
       4,
       {0, 0, 10.0 / 9, 20.0 / 9}},
      {"first mark beyond the signal", {7, 9}, {1, 1}, {2, 4}, 3, {2, 2, 2}},
  };
  for (const GainsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> x(c.length, 1.0);
    // One guard slot past the end catches writes beyond the signal.
    std::vector<double> y(c.length + 1, -7.0);
    ApplyInterpolatedGains(x.data(), c.marks.data(), c.denominators.data(),
                           c.numerators.data(), c.marks.size(), c.length,
                           y.data());
    for (int i = 0; i < c.length; ++i) {
      EXPECT_THAT(y[i], DoubleEq(c.expected[i])) << "sample " << i;
    }
    // The guard slot must keep its -7.
    EXPECT_EQ(y[c.length], -7.0);
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
