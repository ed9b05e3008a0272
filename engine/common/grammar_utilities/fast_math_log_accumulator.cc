#include "engine/common/grammar_utilities/fast_math_log_accumulator.h"

#include <cmath>

#include "util/math/fastmath.h"

namespace fst {
namespace grm_utils {
namespace internal {
namespace {

// Single-precision values of log2(e) and ln(2).
constexpr double kLog2E = 1.4426950216293335;
constexpr double kLn2 = 0.6931471824645996;

}  // namespace

double FastLogPosExp(double x) {
  // FastExp2 takes exponents down to -1023 only; beyond that (and for
  // +infinity and not-a-number) the term is below any double's precision.
  const double exponent = -x * kLog2E;
  if (!(exponent >= -1023.0)) return 0.0;
  return kLn2 * kFastMathD.FastLog2(1.0f + kFastMathD.FastExp2(exponent));
}

double LogMinusExp(double x) {
  if (x == FloatLimits<double>::PosInfinity()) return 0.0;
  return std::log(1.0 - std::exp(-x));
}

}  // namespace internal
}  // namespace grm_utils
}  // namespace fst
