/*
 * Tests ScaledDistanceMatrix: Quantize rounding and clamping, the pair layout of PairIndex, a save
 * whose bytes are loaded back in place, and loads that must fail with the matching error. Header
 * builds an 8-byte file header by copying the raw float and count, and the save test compares
 * against it.
 */
#include "engine/common/core/scaled_distance_matrix.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Header(float scale, uint32_t items) {
  std::string bytes(8, '\0');
  memcpy(&bytes[0], &scale, 4);
  memcpy(&bytes[4], &items, 4);
  return bytes;
}

TEST(ScaledDistanceMatrixTest, QuantizeRoundsHalfDownAndClamps) {
  ScaledDistanceMatrix m;
  m.set_scale(10);
  // At scale 10, 1.25 gives floor(12.999) = 12, so the half rounds down. 25.5 scales to exactly
  // 255 and stays, 25.4 gives 254, and 30 and anything negative clamp.
  const struct {
    float value;
    int expected;
  } cases[] = {{1.25f, 12}, {1.2501f, 13}, {-0.3f, 0},  {30.0f, 255},
               {0.0f, 0},   {25.5f, 255},  {25.4f, 254}};
  for (const auto& c : cases) {
    EXPECT_EQ(m.Quantize(c.value), c.expected) << c.value;
  }
  // 12 / 10 is the value a reader gets back for 1.25.
  EXPECT_FLOAT_EQ(m.QuantizedValue(1.25f), 1.2f);

  m.set_scale(0);  // the value itself, rounded
  EXPECT_EQ(m.Quantize(3.7f), 4);
  // 300 exceeds a byte and clamps to 255.
  EXPECT_EQ(m.Quantize(300.0f), 255);
}

TEST(ScaledDistanceMatrixTest, PairIndex) {
  ScaledDistanceMatrix m;
  m.Allocate(4);
  EXPECT_EQ(m.byte_count(), 6u);
  // With 4 items, row 0 holds indices 0..2, row 1 holds 3..4 and (2, 3) is 5. Reversed pairs share
  // the index.
  EXPECT_EQ(m.PairIndex(0, 1), 0u);
  EXPECT_EQ(m.PairIndex(1, 0), 0u);
  EXPECT_EQ(m.PairIndex(0, 3), 2u);
  EXPECT_EQ(m.PairIndex(1, 2), 3u);
  EXPECT_EQ(m.PairIndex(2, 3), 5u);
  EXPECT_EQ(m.PairIndex(3, 2), 5u);
}

TEST(ScaledDistanceMatrixTest, SavesAndLoadsInPlace) {
  ScaledDistanceMatrix m;
  m.set_scale(2.5f);
  m.Allocate(4);
  // Bytes 10, 20, ..., 60 are the hex tail expected below.
  for (uint32_t i = 0; i < 6; ++i) m.mutable_bytes()[i] = 10 * (i + 1);
  const std::string bytes =
      SaveToBytes([&](FileResource* f) { return m.Save(f); });
  EXPECT_EQ(bytes, Header(2.5f, 4) + "\x0a\x14\x1e\x28\x32\x3c");

  // The extra tail shows that the load stops after the 6 pair bytes: 8 + 6 = 14.
  MemoryFileResource memory(bytes + "next");
  ScaledDistanceMatrix loaded;
  ASSERT_TRUE(loaded.LoadMapped(&memory));
  EXPECT_EQ(memory.Tell(), 14);
  EXPECT_FALSE(loaded.owns());
  EXPECT_EQ(loaded.mutable_bytes(), nullptr);
  EXPECT_EQ(loaded.scale(), 2.5f);
  EXPECT_EQ(loaded.item_count(), 4u);
  // (3, 2) maps to index 5, which holds 60.
  EXPECT_EQ(loaded.bytes()[loaded.PairIndex(3, 2)], 60);

  ScaledDistanceMatrix one;
  // One item has no pairs, so only the 8-byte header is written.
  one.Allocate(1);
  EXPECT_EQ(SaveToBytes([&](FileResource* f) { return one.Save(f); }).size(),
            8u);
}

TEST(ScaledDistanceMatrixTest, DamagedOrWrongResourcesFail) {
  // Every case must fail and leave item_count at 0. The first stops while reading the count and
  // logs nothing. The second has 5 of 6 pair bytes. The third's byte count passes UINT32_MAX. The
  // last holds every byte but is a stdio resource.
  const struct {
    const char* name;
    std::string bytes;
    bool in_memory;
    const char* error;
  } cases[] = {
      {"ends before the item count", Header(1, 4).substr(0, 6), true, nullptr},
      {"bytes past the end", Header(1, 4) + "12345", true, "needs 6 bytes"},
      {"huge item count", Header(1, 0xFFFFFFFF), true,
       "needs 9223372030412324865 bytes"},
      {"not in memory", Header(1, 4) + "123456", false,
       "must be read from memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    ScaledDistanceMatrix m;
    if (c.in_memory) {
      MemoryFileResource memory(c.bytes);
      EXPECT_FALSE(m.LoadMapped(&memory));
    } else {
      EXPECT_FALSE(m.LoadMapped(StdioResourceOver(c.bytes).get()));
    }
    EXPECT_EQ(m.item_count(), 0u);
    if (c.error != nullptr) {
      EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    } else {
      EXPECT_TRUE(log.messages().empty());
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
