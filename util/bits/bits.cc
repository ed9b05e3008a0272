/*
 * Bit helpers over raw bytes and integers. A 256-entry table of set-bit counts, built at compile
 * time, drives the byte counts and the Hamming distances. The log and lowest-bit functions either
 * halve a shift step from 16 down to 1 or use the compiler's leading-zero count.
 */
#include "util/bits/bits.h"

#include <cassert>

namespace {

struct ByteBitCounts {
  int8_t count[256];
  constexpr ByteBitCounts() : count() {
    // Entry b reuses entry b >> 1, which is already filled: count[6] = count[3] = 1 + count[1] =
    // 2.
    for (int b = 0; b < 256; ++b) {
      count[b] = static_cast<int8_t>((b & 1) + count[b >> 1]);
    }
  }
};

constexpr ByteBitCounts kBitsInByte;

}  // namespace

int Bits::CountOnesInBytes(const void* buf, int n) {
  const unsigned char* bytes = static_cast<const unsigned char*>(buf);
  int count = 0;
  for (int i = 0; i < n; ++i) count += kBitsInByte.count[bytes[i]];
  return count;
}

int Bits::CountDifferingBits(const void* a, const void* b, int n) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  int count = 0;
  for (int i = 0; i < n; ++i) count += kBitsInByte.count[x[i] ^ y[i]];
  return count;
}

int Bits::CountDifferingBitsUpTo(const void* a, const void* b, int n, int cap) {
  // A negative cap returns 0. Otherwise the result is exact when it is at most cap; once it passes
  // cap, it is some value above cap.
  if (cap < 0) return 0;
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    count += kBitsInByte.count[x[i] ^ y[i]];
    if (count > cap) return count;
  }
  return count;
}

int Bits::IndexOfLowestSetBit(uint32_t n) {
  // For example, 8 stays nonzero under shifts of 16, 8 and 4, so the result is 31 - 28 = 3. An
  // input of 0 returns 31.
  int result = 31;
  for (int shift = 16; shift > 0; shift >>= 1) {
    uint32_t shifted = n << shift;
    if (shifted != 0) {
      n = shifted;
      result -= shift;
    }
  }
  return result;
}

int Bits::Log2Floor_Portable(uint32_t n) {
  if (n == 0) return -1;
  uint32_t value = n;
  int result = 0;
  // For example, 1000 stays nonzero only under shifts of 8 and 1, so the result is 9.
  for (int shift = 16; shift > 0; shift >>= 1) {
    uint32_t shifted = value >> shift;
    if (shifted != 0) {
      value = shifted;
      result += shift;
    }
  }
  assert(value == 1);
  return result;
}

int Bits::CeilingLog2Of64(uint64_t n) {
  // Zero is handled first because __builtin_clzll is undefined for it. A value that is not a power
  // of two rounds up, so both 5 and 8 give 3.
  if (n == 0) return -1;
  int floor = 63 - __builtin_clzll(n);
  return (n & (n - 1)) == 0 ? floor : floor + 1;
}

int Bits::CeilingLog2Of32(uint32_t n) {
  if (n == 0) return -1;
  int floor = 31 - __builtin_clz(n);
  return (n & (n - 1)) == 0 ? floor : floor + 1;
}
