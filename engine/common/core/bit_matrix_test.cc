/*
 * Checks BitMatrix's row-major bit layout, the exact bytes it saves, a load of those bytes, and
 * that loading rejects a grid larger than its stored bits.
 */
#include "engine/common/core/bit_matrix.h"

#include <string>

#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

TEST(BitMatrixTest, RowMajorBitsSaveAndLoad) {
  BitMatrix m;
  m.Resize(3, 5);
  m.SetBit(0, 4);
  m.SetBit(2, 0);
  m.SetBit(1, 1);
  m.ClearBit(1, 1);
  EXPECT_TRUE(m.GetBit(0, 4));
  EXPECT_TRUE(m.GetBit(2, 0));
  EXPECT_FALSE(m.GetBit(1, 1));

  const std::string bytes =
      SaveToBytes([&](FileResource* f) { return m.Save(f); });
  // rows, columns, then a 15-bit vector: 1 word with bits 4 and 10.
  const uint32_t expected[] = {3, 5, 1, 15, (1u << 4) | (1u << 10)};
  // Bit (r, c) is r * 5 + c, so (0, 4) is bit 4, (2, 0) is bit 10, and the cleared (1, 1), bit 6,
  // stays 0.
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected),
                               sizeof(expected)));

  BitMatrix loaded;
  ASSERT_TRUE(loaded.Load(StdioResourceOver(bytes).get()));
  EXPECT_EQ(loaded.rows(), 3u);
  EXPECT_EQ(loaded.columns(), 5u);
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t c = 0; c < 5; ++c) {
      EXPECT_EQ(loaded.GetBit(r, c), m.GetBit(r, c)) << r << "," << c;
    }
  }
}

TEST(BitMatrixTest, GridLargerThanItsBitsFails) {
  // These dimensions claim 4 x 5 = 20 bits, but the vector has only 15.
  const uint32_t record[] = {4, 5, 1, 15, 0};
  ScopedLogCapture log;
  BitMatrix m;
  EXPECT_FALSE(m.Load(
      StdioResourceOver(
          std::string(reinterpret_cast<const char*>(record), sizeof(record)))
          .get()));
  // Load resets the dimensions before reading, so the rejected grid reads as 0 rows.
  EXPECT_EQ(m.rows(), 0u);
  EXPECT_EQ(log.messages().size(), 1u);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
