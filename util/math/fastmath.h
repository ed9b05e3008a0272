// Table-driven approximations of 2^d and log2(d) on doubles, for adding
// weights in the log semiring. FastExp2 and FastLog2 interpolate linearly
// between 129 table points per octave; the VeryFast forms read the table
// only. All work on the words of the double: no division, no library call.
//
// Use the process-wide instance: kFastMathD.FastLog2(x).

#ifndef UTIL_MATH_FASTMATH_H_
#define UTIL_MATH_FASTMATH_H_

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

// Prints the C library's assertion message and aborts. Out of line and cold,
// so that a live check costs its caller one predicted compare.
[[noreturn]] __attribute__((cold, noinline)) void FastMathAssertFail(
    const char* assertion, const char* file, unsigned line,
    const char* function);

#ifdef NDEBUG
#define FASTMATH_ASSERT(ok, text) static_cast<void>(0)
#else
// assert(), with the failure path out of line and the text of the check.
#define FASTMATH_ASSERT(ok, text)                                   \
  (__builtin_expect(static_cast<bool>(ok), 1)                       \
       ? static_cast<void>(0)                                       \
       : FastMathAssertFail(text, __FILE__, __LINE__, __PRETTY_FUNCTION__))
#endif

class FastMathDClass {
 public:
  FastMathDClass();

  // About 2^d, exact at multiples of 1/128. Requires |d| <= 1023; results
  // below 2^-1022 are 0.
  double FastExp2(const double& d) const {
    // 2048 <= x <= 4094: the mantissa of x holds d + 1023 in steps of 2^-41.
    const double x = d + 3071.0;
    const uint64_t bits = Bits(x);
    // Rounding is monotonic, so x strictly inside (2048, 4094) proves
    // |d| <= 1023 (a NaN lies outside); only the two ends need d itself.
    if (__builtin_expect(bits - (kBits2048 + 1) >= kBits4094 - (kBits2048 + 1),
                         0)) {
      FASTMATH_ASSERT(fabs(d) <= 1023, "fabs(d) <= 1023");
    }
    const uint32_t hi = static_cast<uint32_t>(bits >> 32);
    const uint32_t lo = static_cast<uint32_t>(bits);
    const double y = FromWords((hi & 0xFFE00) << 11, 0);  // 2^floor(d)
    const uint32_t idx = (hi >> 2) & 0x7F;
    const uint32_t r = ((hi & 3) << 29) | (lo >> 3);
    return (y * exp2_table[idx]) * (1 + r * exp2_slope);
  }

  // 2^d with d rounded to a multiple of 1/128 and a 20-bit mantissa.
  double VeryFastExp2(const double& d) const {
    assert(fabs(d) <= 1023);
    // 65536 <= f < 67584: the float holds d + 1023 in steps of 1/128.
    const float f = static_cast<float>(d + 66559.0);
    uint32_t b;
    memcpy(&b, &f, sizeof(b));
    return FromWords(((b & 0x3FF80) << 13) | exp2_mantissa[b & 0x7F], 0);
  }

  // log2(d), interpolated within buckets of 1/128. Requires d > 0.
  double FastLog2(const double& d) const {
    const uint64_t bits = Bits(d);
    // d > 0 on the bits: 0 < bits <= those of +infinity; zeros, negatives
    // and NaNs fall outside.
    FASTMATH_ASSERT(bits - 1 < kPlusInfinityBits, "d > 0");
    const uint32_t hi = static_cast<uint32_t>(bits >> 32);
    const uint32_t lo = static_cast<uint32_t>(bits);
    const int e = static_cast<int>((hi >> 20) & 0x7FF) - 1023;
    const uint32_t idx = (hi >> 13) & 0x7F;
    const uint32_t m1 = hi & 0x1FFF;
    const uint32_t m2 = lo >> 1;
    return ((e + log2_table[idx]) + m1 * log2_slope_hi[idx]) +
           m2 * log2_slope_lo[idx];
  }

  // log2(d) with the mantissa truncated to 7 bits. Requires d > 0.
  double VeryFastLog2(const double& d) const {
    assert(d > 0);
    const uint32_t hi = static_cast<uint32_t>(Bits(d) >> 32);
    const int e = static_cast<int>((hi >> 20) & 0x7FF) - 1023;
    return e + log2_table[(hi >> 13) & 0x7F];
  }

  // log2(1 + i/128).
  double log2_table[128];
  // The rise of log2 across bucket i, per unit of the next 13 and of the
  // 31 mantissa bits after those.
  double log2_slope_hi[128];
  double log2_slope_lo[128];
  // The top 20 mantissa bits of 2^(i/128).
  int32_t exp2_mantissa[128];
  // 2^(i/128).
  double exp2_table[128];
  // (2^(1/128) - 1) / 2^31.
  double exp2_slope;

 private:
  // The bits of +infinity, 2048.0 and 4094.0.
  static constexpr uint64_t kPlusInfinityBits = 0x7FF0000000000000;
  static constexpr uint64_t kBits2048 = 0x40A0000000000000;
  static constexpr uint64_t kBits4094 = 0x40AFFC0000000000;
  static uint64_t Bits(double d) {
    uint64_t bits;
    memcpy(&bits, &d, sizeof(bits));
    return bits;
  }
  static double FromWords(uint32_t hi, uint32_t lo) {
    const uint64_t bits = static_cast<uint64_t>(hi) << 32 | lo;
    double d;
    memcpy(&d, &bits, sizeof(d));
    return d;
  }
};

// Built before main runs; read-only afterwards.
extern const FastMathDClass kFastMathD;

#undef FASTMATH_ASSERT

#endif  // UTIL_MATH_FASTMATH_H_
