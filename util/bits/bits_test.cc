/*
 * Checks each Bits function against counts and logarithms worked out by hand, including the zero,
 * negative and cap edge cases the header promises.
 */
#include "util/bits/bits.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace {

TEST(BitsTest, CountOnesInBytes) {
  const unsigned char bytes[] = {0xFF, 0x01};
  EXPECT_EQ(9, Bits::CountOnesInBytes(bytes, 2));
  EXPECT_EQ(0, Bits::CountOnesInBytes(bytes, 0));
  EXPECT_EQ(0, Bits::CountOnesInBytes(bytes, -1));
}

TEST(BitsTest, CountDifferingBitsStopsAboveCap) {
  // The bytes differ in 2, 2 and 8 bits.
  const unsigned char a[] = {0x03, 0x30, 0xFF};
  const unsigned char b[] = {0x00, 0x00, 0x00};
  EXPECT_EQ(12, Bits::CountDifferingBits(a, b, 3));
  EXPECT_EQ(0, Bits::CountDifferingBits(a, b, 0));
  // The first byte brings the count to 2, which is not above the cap of 3. The second brings it to
  // 4, so counting stops there.
  EXPECT_EQ(4, Bits::CountDifferingBitsUpTo(a, b, 3, 3));
  EXPECT_EQ(12, Bits::CountDifferingBitsUpTo(a, b, 3, 20));
  // A cap equal to the full count is never exceeded, so all three bytes are counted.
  EXPECT_EQ(12, Bits::CountDifferingBitsUpTo(a, b, 3, 12));
  EXPECT_EQ(0, Bits::CountDifferingBitsUpTo(a, b, 3, -1));
  EXPECT_EQ(0, Bits::CountDifferingBitsUpTo(a, b, 0, 5));
}

TEST(BitsTest, Logarithms) {
  EXPECT_EQ(0, Bits::IndexOfLowestSetBit(1));
  EXPECT_EQ(31, Bits::IndexOfLowestSetBit(uint32_t{1} << 31));
  EXPECT_EQ(2, Bits::IndexOfLowestSetBit(12));
  EXPECT_EQ(31, Bits::IndexOfLowestSetBit(0));

  struct Case {
    uint32_t n;
    int ceiling;
    int floor;
  };
  // Row 5, worked through: the ceiling is 3 because 2^3 = 8 >= 5, and the floor is 2 because 2^2 =
  // 4 <= 5.
  const Case cases[] = {{0, -1, -1},
                        {1, 0, 0},
                        {2, 1, 1},
                        {3, 2, 1},
                        {4, 2, 2},
                        {5, 3, 2},
                        {0x80000000u, 31, 31},
                        {0xFFFFFFFFu, 32, 31}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.ceiling, Bits::CeilingLog2Of32(c.n)) << c.n;
    // The 32-bit cases widen losslessly to 64 bits, so they share the 32-bit expectations.
    EXPECT_EQ(c.ceiling, Bits::CeilingLog2Of64(c.n)) << c.n;
    EXPECT_EQ(c.floor, Bits::Log2Floor_Portable(c.n)) << c.n;
  }
  // One above a power of two needs the next power.
  EXPECT_EQ(41, Bits::CeilingLog2Of64((uint64_t{1} << 40) + 1));
  EXPECT_EQ(40, Bits::CeilingLog2Of64(uint64_t{1} << 40));
  EXPECT_EQ(64, Bits::CeilingLog2Of64(~uint64_t{0}));
}

}  // namespace
