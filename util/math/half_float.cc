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

void HalfToFloats(const uint16_t* halves, size_t count, float* out) {
  size_t i = 0;
#if HALF_FLOAT_F16C
  if (half_float_internal::kHasF16c) {
    // F16cHalfToFloat on four lanes: the halves sign-extended to 32 bits
    // give v.
    using Floats = float __attribute__((vector_size(16)));
    using Halves = uint16_t[4];
    using Out = float[4];
    for (; i + 4 <= count; i += 4) {
      Floats h;
      Floats f;
      __asm__(
          "vmovq %[in], %[h]\n\t"
          "vcvtph2ps %[h], %[f]\n\t"
          "vpmovsxwd %[h], %[h]\n\t"
          "vpslld $13, %[h], %[h]\n\t"
          "vpor %[floor], %[h], %[h]\n\t"
          "vpminud %[h], %[f], %[f]\n\t"
          "vmovups %[f], %[out]"
          : [out] "=m"(*reinterpret_cast<Out*>(out + i)), [h] "=&x"(h),
            [f] "=&x"(f)
          : [in] "m"(*reinterpret_cast<const Halves*>(halves + i)),
            [floor] "m"(half_float_internal::kF16cExponentFloor));
    }
  }
#endif
  for (; i < count; ++i) out[i] = HalfToFloat(halves[i]);
}
