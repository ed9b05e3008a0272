// UInt128: an unsigned 128-bit value held as two 64-bit words, the low
// word first.

#ifndef BASE_INT128_H_
#define BASE_INT128_H_

#include <cstdint>

struct UInt128 {
  constexpr UInt128() : lo(0), hi(0) {}
  constexpr UInt128(uint64_t high, uint64_t low) : lo(low), hi(high) {}

  uint64_t lo;
  uint64_t hi;
};

inline bool operator==(const UInt128& a, const UInt128& b) {
  return a.lo == b.lo && a.hi == b.hi;
}
inline bool operator!=(const UInt128& a, const UInt128& b) { return !(a == b); }

#endif  // BASE_INT128_H_
