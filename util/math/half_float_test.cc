/*
 * Tests the half-precision conversions against hand-built cases and against a bit-by-bit reference
 * over all 65536 halves. FloatToHalf is checked for truncation, overflow to infinity, underflow to
 * zero and NaN payloads. HalfToFloat, through both its dispatching entry and its table, must match
 * the reference bits exactly, and must still match when float denormals are flushed. Every half
 * must also round-trip. The last test covers the denormal-flushing variant and the three range
 * constants.
 */
#include "util/math/half_float.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE__
#include <pmmintrin.h>
#endif

#include "gtest/gtest.h"

namespace {

// Tests compare floats by their bits so that signed zeros and NaN payloads count; comparing values
// would not tell these apart.
uint32_t Bits(float f) {
  uint32_t bits;
  memcpy(&bits, &f, sizeof(bits));
  return bits;
}

TEST(HalfFloatTest, FloatToHalfTruncates) {
  // 65520 would round up to infinity but truncates to the largest finite half 0x7bff; 65536 has
  // float exponent 143, the first past 142, and becomes infinity.
  struct Case {
    float value;
    uint16_t half;
  } cases[] = {
      {1.0f, 0x3c00},     {-2.5f, 0xc100},   {0.1f, 0x2e66},
      {65504.0f, 0x7bff}, {65520.0f, 0x7bff}, {65536.0f, 0x7c00},
      {1e30f, 0x7c00},    {std::ldexp(1.0f, -24), 0x0001},
      {std::ldexp(1.0f, -25), 0x0000},       {3e-8f, 0x0000},
      {6e-8f, 0x0001},    {1e-5f, 0x00a7},   {-0.0f, 0x8000},
      {0.0f, 0x0000},     {std::ldexp(1.0f, -14), 0x0400},
      {-std::ldexp(1.0f, -130), 0x8000},  // float denormal
      {INFINITY, 0x7c00}, {-INFINITY, 0xfc00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.half, FloatToHalf(c.value)) << c.value;
  }
  EXPECT_EQ(0.0999755859375f, HalfToFloat(0x2e66));
  EXPECT_NEAR(9.954e-6, HalfToFloat(0x00a7), 1e-9);
  // A NaN keeps the top ten bits of its payload; a payload only in the
  // dropped bits turns it into an infinity.
  float nan;
  // The quiet bit and 0x155 sit in float bits 22..13, which become the half's ten mantissa bits;
  // the thirteen low set bits are dropped.
  const uint32_t nan_bits = 0x7fc00000 | (0x155u << 13) | 0x1fff;
  memcpy(&nan, &nan_bits, sizeof(nan));
  EXPECT_EQ(0x7e00 | 0x155, FloatToHalf(nan));
  // The only payload bit is bit 0, which truncation drops, leaving mantissa zero.
  const uint32_t low_payload = 0x7f800001;
  memcpy(&nan, &low_payload, sizeof(nan));
  EXPECT_EQ(0x7c00, FloatToHalf(nan));
}

// The conversion by cases, bit by bit, as a reference.
float ReferenceHalfToFloat(uint16_t h) {
  const uint32_t sign = static_cast<uint32_t>(h & 0x8000) << 16;
  uint32_t exponent = (h >> 10) & 0x1f;
  uint32_t mantissa = static_cast<uint32_t>(h & 0x3ff) << 13;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      // A denormal is normalised by shifting until the hidden bit reaches bit 23, taking one off
      // the exponent per shift from 113. For h = 0x0001, 1 << 13 shifts ten times to give exponent
      // 103, that is 2^-24.
      exponent = 113;
      while ((mantissa & 0x800000) == 0) {
        mantissa <<= 1;
        --exponent;
      }
      bits = sign | (exponent << 23) | (mantissa & 0x7fffff);
    }
  } else if (exponent == 31) {
    // The payload moves up unchanged and no quiet bit is set, so a signalling NaN stays
    // signalling.
    bits = sign | 0x7f800000 | mantissa;
  } else {
    // The rebias is 127 - 15 = 112.
    bits = sign | ((exponent + 112) << 23) | mantissa;
  }
  float f;
  memcpy(&f, &bits, sizeof(f));
  return f;
}

// HalfToFloat takes the instruction where this machine has it; the table
// is checked on every machine.
TEST(HalfFloatTest, EveryHalfConvertsToTheReferenceBits) {
  // The counter is 32-bit because a 16-bit one would wrap at 0xffff and never end the loop.
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    const uint32_t expected = Bits(ReferenceHalfToFloat(static_cast<uint16_t>(h)));
    ASSERT_EQ(expected, Bits(HalfToFloat(static_cast<uint16_t>(h))))
        << std::hex << h;
    // The table path is checked separately so that it is covered even where HalfToFloat takes the
    // instruction.
    ASSERT_EQ(expected, Bits(half_float_internal::TableHalfToFloat(
                            static_cast<uint16_t>(h))))
        << std::hex << h;
  }
}

#ifdef __SSE__
// Code that runs with float denormals flushed (MXCSR DAZ and FTZ) reads the
// same weights: half denormals are float normals, and neither path rounds.
TEST(HalfFloatTest, FlushingFloatDenormalsChangesNoConversion) {
  std::vector<uint32_t> flushed(0x10000);
  // All results are stored first and compared only after the mode is restored, since a failing
  // ASSERT returns at once and would leave flushing on.
  const unsigned mode = _mm_getcsr();
  _mm_setcsr(mode | _MM_DENORMALS_ZERO_ON | _MM_FLUSH_ZERO_ON);
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    flushed[h] = Bits(HalfToFloat(static_cast<uint16_t>(h)));
  }
  _mm_setcsr(mode);
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    ASSERT_EQ(Bits(ReferenceHalfToFloat(static_cast<uint16_t>(h))), flushed[h])
        << std::hex << h;
  }
}
#endif

TEST(HalfFloatTest, EveryHalfRoundTripsExactly) {
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    const float f = HalfToFloat(static_cast<uint16_t>(h));
    ASSERT_EQ(h, FloatToHalf(f)) << std::hex << h;
    const uint32_t exponent = (h >> 10) & 0x1f;
    const uint32_t mantissa = h & 0x3ff;
    // ldexp cannot form infinities or NaNs, so exponent 31 is left to the checks after the loop.
    if (exponent != 31) {
      const float expected =
          std::ldexp(exponent == 0 ? mantissa / 1024.0f
                                   : 1.0f + mantissa / 1024.0f,
                     exponent == 0 ? -14 : static_cast<int>(exponent) - 15);
      ASSERT_EQ(Bits((h & 0x8000) ? -expected : expected), Bits(f))
          << std::hex << h;
    }
  }
  EXPECT_EQ(INFINITY, HalfToFloat(0x7c00));
  EXPECT_EQ(-INFINITY, HalfToFloat(0xfc00));
  EXPECT_TRUE(std::isnan(HalfToFloat(0x7e00)));
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
}

TEST(HalfFloatTest, DenormalFlushAndConstants) {
  // The smallest denormal flushes to +0, and the negative denormal 0x83ff flushes to -0.
  EXPECT_EQ(0.0f, HalfToFloatNoDenormals(0x0001));
  EXPECT_TRUE(std::signbit(HalfToFloatNoDenormals(0x83ff)));
  EXPECT_EQ(HalfToFloat(0x0400), HalfToFloatNoDenormals(0x0400));
  EXPECT_EQ(HalfToFloat(0x0001), HalfFloatMinDenormal);
  EXPECT_EQ(HalfToFloat(0x0400), HalfFloatMinNormal);
  EXPECT_EQ(HalfToFloat(0x7bff), HalfFloatMax);
}

}  // namespace
