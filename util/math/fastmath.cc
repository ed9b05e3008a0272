/*
 * Fills the lookup tables of FastMathDClass once, for the instance built before main, and defines
 * the out-of-line failure path of its debug checks.
 */
#include "util/math/fastmath.h"

#include <cassert>
#include <cmath>

FastMathDClass::FastMathDClass() {
  const double ln2 = log(2.0);
  for (int i = 0; i < 128; ++i) {
    const double x = 1 + i / 128.0;
    const double y = 1 + (i + 1) / 128.0;
    log2_table[i] = log(x) / ln2;
    const double rise = log(y) / ln2 - log2_table[i];
    // FastLog2 reads 13 mantissa bits below the index and then 31 more from the low word, so each
    // unit is rise/2^13 and rise/2^44.
    log2_slope_hi[i] = rise * std::ldexp(1.0, -13);
    log2_slope_lo[i] = rise * std::ldexp(1.0, -44);
    exp2_table[i] = pow(2.0, i / 128.0);
    exp2_mantissa[i] =
        static_cast<int32_t>((exp2_table[i] - 1) * std::ldexp(1.0, 20));
  }
  // r packs the 31 bits below the table index, so this is the relative rise of a bucket per unit
  // of r.
  exp2_slope = (pow(2.0, 1 / 128.0) - 1) / std::ldexp(1.0, 31);
}

const FastMathDClass kFastMathD;

#ifndef NDEBUG
void FastMathAssertFail(const char* assertion, const char* file,
                        unsigned line, const char* function) {
  __assert_fail(assertion, file, line, function);
}
#endif
