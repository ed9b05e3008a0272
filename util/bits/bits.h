// Bit counting and integer logarithms.

#ifndef UTIL_BITS_BITS_H_
#define UTIL_BITS_BITS_H_

#include <cstdint>

class Bits {
 public:
  Bits() = delete;

  // Number of set bits in the first n bytes of buf; 0 when n <= 0.
  static int CountOnesInBytes(const void* buf, int n);

  // Number of bit positions in which the first n bytes of a and b differ;
  // 0 when n <= 0.
  static int CountDifferingBits(const void* a, const void* b, int n);

  // The same count, but it stops after the first byte that takes the count
  // above cap and returns that partial count. 0 when cap < 0 or n <= 0.
  static int CountDifferingBitsUpTo(const void* a, const void* b, int n,
                                    int cap);

  // Index (0..31) of the least significant set bit of n; 31 when n is 0.
  static int IndexOfLowestSetBit(uint32_t n);

  // Smallest k with 2^k >= n; -1 when n is 0.
  static int CeilingLog2Of64(uint64_t n);
  static int CeilingLog2Of32(uint32_t n);

  // Largest k with 2^k <= n; -1 when n is 0. Uses no bit-scan instruction.
  static int Log2Floor_Portable(uint32_t n);
};

#endif  // UTIL_BITS_BITS_H_
