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

inline float HalfToFloat(uint16_t h) {
  const uint32_t sign = static_cast<uint32_t>(h & 0x8000) << 16;
  uint32_t exponent = (h >> 10) & 0x1f;
  uint32_t mantissa = static_cast<uint32_t>(h & 0x3ff) << 13;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {  // denormal: normalise
      exponent = 113;
      while ((mantissa & 0x800000) == 0) {
        mantissa <<= 1;
        --exponent;
      }
      bits = sign | (exponent << 23) | (mantissa & 0x7fffff);
    }
  } else if (exponent == 31) {
    bits = sign | 0x7f800000 | mantissa;
  } else {
    bits = sign | ((exponent + 112) << 23) | mantissa;
  }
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
