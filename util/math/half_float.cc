#include "util/math/half_float.h"

#if HALF_FLOAT_F16C
#include <cpuid.h>

namespace half_float_internal {
namespace {

// F16C's conversions and the AVX forms of the integer instructions beside
// them are VEX-encoded: they also need the system to save the SSE and AVX
// registers (OSXSAVE, and bits 1 and 2 of XCR0).
bool DetectF16c() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const unsigned needed = bit_F16C | bit_AVX | bit_OSXSAVE;
  if ((ecx & needed) != needed) return false;
  unsigned xcr0_low, xcr0_high;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  return (xcr0_low & 6) == 6;
}

}  // namespace

const bool kHasF16c = DetectF16c();

}  // namespace half_float_internal
#endif  // HALF_FLOAT_F16C
