/*
 * Checks the table-driven base-2 exponential and logarithm of kFastMathD. The tests look at a few
 * table entries, exact results at bucket points and powers of two, and the largest error over a
 * dense sweep of inputs. They also check that out-of-range and non-positive inputs end the process
 * on their assertions. The very-fast forms are expected to return a single bucket's value, so
 * their error bounds are a bucket wide or half a bucket.
 */
#include "util/math/fastmath.h"

#include <algorithm>
#include <cmath>

#include "gtest/gtest.h"

namespace {

const FastMathDClass& m = kFastMathD;

TEST(FastMathTest, Tables) {
  EXPECT_EQ(0.0, m.log2_table[0]);
  // The tables have 128 buckets over one octave, so entry 64 starts at 0.5: it holds log2(1.5),
  // and the exp2 entry there is 2^0.5.
  EXPECT_EQ(log(1.5) / log(2.0), m.log2_table[64]);
  EXPECT_EQ(pow(2.0, 0.5), m.exp2_table[64]);
  EXPECT_EQ(0, m.exp2_mantissa[0]);
  // The mantissa table keeps the fraction of 2^(i/128) in 20 bits, truncated: (sqrt(2) - 1) * 2^20
  // is about 434334.6, and the cast keeps 434334.
  EXPECT_EQ(static_cast<int32_t>((sqrt(2.0) - 1) * 1048576), m.exp2_mantissa[64]);
  EXPECT_DOUBLE_EQ(2.5284947421414435e-12, m.exp2_slope);
  // The last bucket ends at log2(2) = 1.
  EXPECT_DOUBLE_EQ(1.0, m.log2_table[127] + m.log2_slope_hi[127] * 8192);
}

TEST(FastMathTest, Exp2ExactPointsAndEdges) {
  EXPECT_EQ(1.0, m.FastExp2(0));
  EXPECT_EQ(2.0, m.FastExp2(1));
  EXPECT_EQ(0.5, m.FastExp2(-1));
  EXPECT_EQ(pow(2.0, 0.5), m.FastExp2(0.5));
  // Results below the smallest normal double come out as zero, not as denormals: 2^-1022 is kept,
  // while 2^-1022.5 and 2^-1023 give 0.
  EXPECT_EQ(std::ldexp(1.0, -1022), m.FastExp2(-1022));
  EXPECT_EQ(0.0, m.FastExp2(-1022.5));
  EXPECT_EQ(0.0, m.FastExp2(-1023));
  EXPECT_EQ(std::ldexp(1.0, 1023), m.FastExp2(1023));
  // Inside the range, though d + 3071 rounds onto its end.
  EXPECT_EQ(std::ldexp(1.0, 1023), m.FastExp2(nextafter(1023.0, 0.0)));
  // On a bucket point the result is exactly the power of two times the table entry, with no
  // interpolation error.
  EXPECT_EQ(std::ldexp(1.0, -700) * m.exp2_table[5], m.FastExp2(-700 + 5 / 128.0));

  // 0.3 * 128 = 38.4 rounds to bucket 38, with a 20-bit mantissa.
  EXPECT_EQ(1 + m.exp2_mantissa[38] / 1048576.0, m.VeryFastExp2(0.3));
  EXPECT_EQ(8.0, m.VeryFastExp2(3));
}

TEST(FastMathTest, Log2ExactPoints) {
  EXPECT_EQ(0.0, m.FastLog2(1));
  EXPECT_EQ(3.0, m.FastLog2(8));
  // 3 is 2 * 1.5, so the result is exponent 1 plus the table value for mantissa 1.5; 3.01 falls in
  // the same bucket for the very-fast form.
  EXPECT_EQ(1 + m.log2_table[64], m.FastLog2(3));
  EXPECT_EQ(-1.0, m.FastLog2(0.5));
  EXPECT_EQ(1 + m.log2_table[64], m.VeryFastLog2(3.01));
}

TEST(FastMathTest, ErrorBounds) {
  double exp_error = 0, log_error = 0, very_exp_error = 0, very_log_error = 0;
  // About 164000 points; the step is not a multiple of 1/128, so most points fall inside buckets
  // rather than on them.
  for (double d = -60; d < 60; d += 0.000731) {
    // The exponential is measured by relative error, the logarithm by absolute error.
    exp_error = std::max(exp_error, fabs(m.FastExp2(d) / exp2(d) - 1));
    very_exp_error =
        std::max(very_exp_error, fabs(m.VeryFastExp2(d) / exp2(d) - 1));
    const double x = exp2(d);
    log_error = std::max(log_error, fabs(m.FastLog2(x) - log2(x)));
    very_log_error = std::max(very_log_error, fabs(m.VeryFastLog2(x) - log2(x)));
  }
  EXPECT_LT(exp_error, 3.7e-6);
  EXPECT_LT(log_error, 1.2e-5);
  EXPECT_LT(very_exp_error, 2.8e-3);  // half a bucket of 1/128
  EXPECT_LT(very_log_error, 1.2e-2);  // a whole bucket
  // The log-semiring sum the transducer code computes.
  for (double x = 0; x < 30; x += 0.01) {
    // The two factors convert between natural and base-2 logarithms at float precision, so the
    // expected result is ln(1 + e^-x).
    const double fast =
        m.FastLog2(m.FastExp2(-x * 1.4426950216293335) + 1.0) * 0.6931471824645996;
    EXPECT_NEAR(log1p(exp(-x)), fast, 2e-5) << x;
  }
}

TEST(FastMathDeathTest, Preconditions) {
  // Just past either end: d + 3071 rounds onto the end of the range.
  // The C library's message: file, line, function and the check's text.
  EXPECT_DEATH(m.FastExp2(nextafter(1023.0, 2000.0)),
               "util/math/fastmath.h:[0-9]+: .*FastMathDClass::FastExp2.*: "
               "Assertion `fabs\\(d\\) <= 1023' failed");
  EXPECT_DEATH(m.FastExp2(nextafter(-1023.0, -2000.0)), "fabs\\(d\\) <= 1023");
  EXPECT_DEATH(m.FastExp2(NAN), "fabs\\(d\\) <= 1023");
  EXPECT_DEATH(m.FastExp2(1023.5), "fabs\\(d\\) <= 1023");
  EXPECT_DEATH(m.VeryFastExp2(-1024), "fabs\\(d\\) <= 1023");
  EXPECT_DEATH(m.FastLog2(0), "d > 0");
  // Negative zero fails the check as zero does, and a NaN fails because every comparison with it
  // is false.
  EXPECT_DEATH(m.FastLog2(-0.0), "d > 0");
  EXPECT_DEATH(m.FastLog2(-INFINITY), "d > 0");
  EXPECT_DEATH(m.VeryFastLog2(-1), "d > 0");
  EXPECT_DEATH(m.FastLog2(NAN), "d > 0");
}

}  // namespace
