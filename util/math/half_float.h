// Conversion between 32-bit floats and IEEE 754 binary16 ("half") bit
// patterns, the form in which compact transducers store arc weights.
// FloatToHalf truncates (drops the low 13 mantissa bits) and never rounds;
// every half converts to a float exactly and back to the same half.
//
// HalfToFloat uses the processor's conversion instruction (F16C) where it
// has one, found at start-up, and a table elsewhere; both give the same
// bits for every half, NaN payloads included.

#ifndef UTIL_MATH_HALF_FLOAT_H_
#define UTIL_MATH_HALF_FLOAT_H_

#include <cstdint>
#include <cstring>

// The instruction path is written in GNU assembly for x86-64.
#if defined(__x86_64__) && defined(__GNUC__)
#define HALF_FLOAT_F16C 1
#else
#define HALF_FLOAT_F16C 0
#endif

inline uint16_t FloatToHalf(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof(bits));
  const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
  const uint32_t exponent = (bits >> 23) & 0xff;
  const uint32_t mantissa = (bits >> 13) & 0x3ff;
  if (exponent <= 102) return sign;  // zero, float denormal, below 2^-24
  if (exponent <= 112) {            // a half denormal
    return sign | static_cast<uint16_t>((mantissa | 0x400) >> (113 - exponent));
  }
  if (exponent <= 142) {
    return sign | static_cast<uint16_t>(((exponent - 112) << 10) | mantissa);
  }
  if (exponent <= 254) return sign | 0x7c00;  // too large: infinity
  return sign | static_cast<uint16_t>(0x7c00 | mantissa);  // inf or NaN
}

namespace half_float_internal {

// The conversion by table, without branches: the float bits of a half h
// are mantissas[offsets[h >> 10] + (h & 0x3ff)] + exponents[h >> 10]. The
// mantissa entries of denormals hold the whole normalised value.
struct HalfTables {
  uint32_t mantissas[2048];
  uint32_t exponents[64];
  uint16_t offsets[64];

  constexpr HalfTables() : mantissas(), exponents(), offsets() {
    for (uint32_t m = 1; m < 1024; ++m) {
      uint32_t mantissa = m << 13;
      uint32_t exponent = 113;
      while ((mantissa & 0x800000) == 0) {
        mantissa <<= 1;
        --exponent;
      }
      mantissas[m] = (exponent << 23) | (mantissa & 0x7fffff);
    }
    for (uint32_t m = 0; m < 1024; ++m) {
      mantissas[1024 + m] = 0x38000000 + (m << 13);
    }
    for (uint32_t e = 1; e < 31; ++e) {
      exponents[e] = (e - 15 + 127 - 112) << 23;
      exponents[32 + e] = 0x80000000 | exponents[e];
    }
    exponents[31] = 0x47800000;
    exponents[63] = 0xc7800000;
    exponents[32] = 0x80000000;
    for (uint32_t e = 0; e < 64; ++e) offsets[e] = e % 32 == 0 ? 0 : 1024;
  }
};

inline constexpr HalfTables kHalfTables;

inline float TableHalfToFloat(uint16_t h) {
  const HalfTables& t = kHalfTables;
  const uint32_t bits =
      t.mantissas[t.offsets[h >> 10] + (h & 0x3ff)] + t.exponents[h >> 10];
  float f;
  memcpy(&f, &bits, sizeof(f));
  return f;
}

#if HALF_FLOAT_F16C
// True once start-up code has found that the processor has F16C and the
// system saves the vector registers; false before, so that conversions in
// earlier static initialisers take the table.
extern const bool kHasF16c;

// 0x70000000 in the first lane: float exponent bits 7..5.
alignas(16) inline constexpr uint32_t kF16cExponentFloor[4] = {0x70000000};

// The conversion instruction, corrected to the table's bits. The
// instruction sets the quiet bit (22) of a signalling NaN, which the table
// keeps clear. v holds the half's sign at bit 31, its other bits at 27..13
// and bits 30..28 set: for an infinity or a NaN these are the table's bits,
// which the instruction's result equals or exceeds by bit 22; any other
// half converts to a float of the same sign and a smaller exponent (at most
// 142 against at least 224). So the unsigned minimum of v and the
// instruction's result is the table's result for every half.
// Uses VEX-128 forms only, so it inlines into baseline code without
// transition penalties. Call it only when kHasF16c.
inline float F16cHalfToFloat(uint16_t h) {
  const int32_t extended = static_cast<int16_t>(h);  // sign at 31..15
  float f;
  float v;
  __asm__(
      "vmovd %[h], %[v]\n\t"
      "vcvtph2ps %[v], %[f]\n\t"
      "vpslld $13, %[v], %[v]\n\t"
      "vpor %[floor], %[v], %[v]\n\t"
      "vpminud %[v], %[f], %[f]"
      : [f] "=x"(f), [v] "=x"(v)
      : [h] "r"(extended), [floor] "m"(kF16cExponentFloor));
  return f;
}
#endif  // HALF_FLOAT_F16C

}  // namespace half_float_internal

inline float HalfToFloat(uint16_t h) {
#if HALF_FLOAT_F16C
  if (half_float_internal::kHasF16c) {
    return half_float_internal::F16cHalfToFloat(h);
  }
#endif
  return half_float_internal::TableHalfToFloat(h);
}

// HalfToFloat with half denormals flushed to a signed zero.
inline float HalfToFloatNoDenormals(uint16_t h) {
  return (h & 0x7c00) == 0 ? HalfToFloat(h & 0x8000) : HalfToFloat(h);
}

// The values of the halves 0x0001, 0x0400 and 0x7bff.
constexpr float HalfFloatMinDenormal = 5.9604644775390625e-8f;  // 2^-24
constexpr float HalfFloatMinNormal = 6.103515625e-5f;           // 2^-14
constexpr float HalfFloatMax = 65504.0f;

#endif  // UTIL_MATH_HALF_FLOAT_H_
