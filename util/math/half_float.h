// Conversion between 32-bit floats and IEEE 754 binary16 ("half") bit
// patterns, the form in which compact transducers store arc weights.
// FloatToHalf truncates (drops the low 13 mantissa bits) and never rounds;
// every half converts to a float exactly and back to the same half.

#ifndef UTIL_MATH_HALF_FLOAT_H_
#define UTIL_MATH_HALF_FLOAT_H_

#include <cstdint>
#include <cstring>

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

}  // namespace half_float_internal

inline float HalfToFloat(uint16_t h) {
  const half_float_internal::HalfTables& t = half_float_internal::kHalfTables;
  const uint32_t bits =
      t.mantissas[t.offsets[h >> 10] + (h & 0x3ff)] + t.exponents[h >> 10];
  float f;
  memcpy(&f, &bits, sizeof(f));
  return f;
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
