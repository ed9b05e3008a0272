#include "engine/common/core/ranked_bit_vector.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

constexpr uint32_t kNoPosition = RankedBitVector::kNotFound;

RankedBitVector FromBits(const std::vector<bool>& bits) {
  RankedBitVector v;
  v.Resize(bits.size(), false);
  for (size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) v.Set(i);
  }
  v.BuildIndex();
  return v;
}

std::string Saved(const RankedBitVector& v) {
  return SaveToBytes([&](FileResource* f) { return v.Save(f); });
}

TEST(RankedBitVectorTest, SmallExample) {
  std::vector<bool> bits(40, false);
  bits[0] = bits[2] = bits[3] = true;  // 1 0 1 1 then 36 zeros
  const RankedBitVector v = FromBits(bits);
  EXPECT_EQ(v.Select1(1), 1u);
  EXPECT_EQ(v.Select1(3), 4u);
  EXPECT_EQ(v.Select1(4), kNoPosition);
  EXPECT_EQ(v.Select0(1), 2u);
  EXPECT_EQ(v.Select0(36), 39u);
  EXPECT_EQ(v.Select0(37), 40u);  // the last bit of the vector
  EXPECT_EQ(v.Select0(38), kNoPosition);
  EXPECT_EQ(v.Rank(4), 3u);
  EXPECT_EQ(v.Rank(40), 3u);
  EXPECT_EQ(v.Select1(0), 0u);
}

TEST(RankedBitVectorTest, IndexLayout) {
  const RankedBitVector v = FromBits(std::vector<bool>(300, true));
  ASSERT_EQ(v.block_count(), 2u);
  ASSERT_EQ(v.sub_block_count(), 10u);
  EXPECT_EQ(v.BlockRank(0), 0u);
  EXPECT_EQ(v.BlockRank(1), 256u);
  EXPECT_EQ(v.SubBlockRank(7), 224u);
  EXPECT_EQ(v.SubBlockRank(8), 0u);
  EXPECT_EQ(v.SubBlockRank(9), 32u);
  EXPECT_EQ(v.Select1(300), 300u);
  EXPECT_EQ(v.Select1(301), kNoPosition);
  EXPECT_EQ(v.Select0(1), kNoPosition);
}

// Rank at every position and select of every count of the ranked vector
// of these bits, against a plain count.
void ExpectCountsOf(const std::vector<bool>& bits) {
  const uint32_t n = bits.size();
  const RankedBitVector v = FromBits(bits);
  std::vector<uint32_t> select1 = {0}, select0 = {0};
  uint32_t ones = 0;
  for (uint32_t p = 0; p < n; ++p) {
    ASSERT_EQ(v.Rank(p), ones) << n << " " << p;
    if (bits[p]) {
      ++ones;
      select1.push_back(p + 1);
    } else {
      select0.push_back(p + 1);
    }
  }
  ASSERT_EQ(v.Rank(n), ones);
  for (uint32_t i = 0; i < select1.size(); ++i) {
    ASSERT_EQ(v.Select1(i), select1[i]) << n << " " << i;
  }
  for (uint32_t i = 0; i < select0.size(); ++i) {
    ASSERT_EQ(v.Select0(i), select0[i]) << n << " " << i;
  }
  EXPECT_EQ(v.Select1(select1.size()), kNoPosition);
  EXPECT_EQ(v.Select0(select0.size()), kNoPosition);
}

// Rank and select against a plain count over random vectors, at lengths
// around the word and block boundaries.
TEST(RankedBitVectorTest, AgreesWithCounting) {
  std::mt19937 random(5);
  for (uint32_t n :
       {1u, 31u, 32u, 33u, 255u, 256u, 257u, 1000u, 4096u, 70000u}) {
    for (double density : {0.02, 0.5, 0.97}) {
      std::vector<bool> bits(n);
      for (uint32_t i = 0; i < n; ++i) {
        bits[i] = std::bernoulli_distribution(density)(random);
      }
      SCOPED_TRACE(density);
      ASSERT_NO_FATAL_FAILURE(ExpectCountsOf(bits));
    }
  }
}

// Runs of set and clear bits: whole words and blocks of one kind, where a
// select lands on the last bit of a block or word, and vectors so sparse
// that one select directory entry spans hundreds of blocks.
TEST(RankedBitVectorTest, AgreesWithCountingOverRuns) {
  std::mt19937 random(11);
  const struct {
    const char* name;
    uint32_t set_run, clear_run;  // 0: random lengths up to 600
  } patterns[] = {
      {"blocks", 256, 256},        {"two blocks", 512, 512},
      {"words", 32, 32},           {"off the blocks", 257, 255},
      {"single set bits", 1, 999}, {"single clear bits", 999, 1},
      {"random runs", 0, 0},
  };
  for (const auto& pattern : patterns) {
    for (uint32_t n : {511u, 512u, 513u, 66000u, 100001u}) {
      SCOPED_TRACE(std::string(pattern.name) + " " + std::to_string(n));
      std::vector<bool> bits;
      for (bool set = true; bits.size() < n; set = !set) {
        uint32_t run = set ? pattern.set_run : pattern.clear_run;
        if (run == 0) run = 1 + random() % 600;
        bits.resize(std::min<size_t>(n, bits.size() + run), set);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectCountsOf(bits));
    }
  }
}

TEST(RankedBitVectorTest, EmptyVectorFileForm) {
  RankedBitVector v;
  v.Resize(0, false);
  v.BuildIndex();
  EXPECT_EQ(v.block_count(), 1u);
  EXPECT_EQ(v.sub_block_count(), 1u);
  // 1 word, 0 bits, the word; 1 block rank 0; 1 sub-block rank 0; padding.
  const std::string expected(
      "\x01\0\0\0\0\0\0\0\0\0\0\0"
      "\x01\0\0\0\0\0\0\0"
      "\x01\0\0\0\0\0\0\0",
      28);
  EXPECT_EQ(Saved(v), expected);
}

TEST(RankedBitVectorTest, PaddingFollowsTheSubBlockCount) {
  // 100 bits: 4 sub-blocks, no padding; 150 bits: 5, and 3 zero bytes.
  for (uint32_t n : {100u, 150u}) {
    const RankedBitVector v = FromBits(std::vector<bool>(n, true));
    const uint32_t words = n / 32 + 1;
    const uint32_t unpadded = 8 + 4 * words + 4 + 4 + 4 + words;
    EXPECT_EQ(Saved(v).size(), (unpadded + 3) / 4 * 4) << n;
  }
}

TEST(RankedBitVectorTest, LoadsInPlaceAndAnswersAlike) {
  std::vector<bool> bits(700);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = i % 3 == 0 || i % 7 == 0;
  const RankedBitVector v = FromBits(bits);
  const std::string bytes = Saved(v);
  MemoryFileResource memory(bytes + "next");
  RankedBitVector mapped;
  ASSERT_TRUE(mapped.LoadMapped(&memory));
  EXPECT_EQ(memory.Tell(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(bytes.size() % 4, 0u);
  for (uint32_t p = 0; p <= 700; ++p) ASSERT_EQ(mapped.Rank(p), v.Rank(p));
  for (uint32_t i = 0; i < 400; ++i) {
    ASSERT_EQ(mapped.Select1(i), v.Select1(i));
    ASSERT_EQ(mapped.Select0(i), v.Select0(i));
  }

  const RankedBitVector copy(mapped);  // shares the mapped index
  EXPECT_FALSE(copy.owns());
  EXPECT_EQ(copy.Select1(100), v.Select1(100));
  const RankedBitVector owned_copy(v);
  EXPECT_EQ(owned_copy.Select0(100), v.Select0(100));
}

TEST(RankedBitVectorTest, LoadMappedNeedsAMemoryResource) {
  const std::string bytes = Saved(FromBits({true, false}));
  RankedBitVector v;
  EXPECT_FALSE(v.LoadMapped(StdioResourceOver(bytes).get()));
}

TEST(RankedBitVectorTest, DamagedIndexFails) {
  const std::string bytes = Saved(FromBits(std::vector<bool>(300, true)));
  // Offsets: 8 + 40 bytes of bits, block count at 48, sub-block count at 60.
  const std::string index_of_10 =
      Saved(FromBits(std::vector<bool>(10, true))).substr(12);
  const std::string short_index = bytes.substr(0, 48) + index_of_10;
  auto with = [&](size_t offset, uint32_t value) {
    std::string b = bytes;
    memcpy(&b[offset], &value, 4);
    return b;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated in the block ranks", bytes.substr(0, 52)},
      {"truncated in the sub-block ranks", bytes.substr(0, 66)},
      {"truncated in the padding", bytes.substr(0, bytes.size() - 1)},
      {"huge block count", with(48, 0xFFFFFFFF)},
      {"huge sub-block count", with(60, 0xFFFFFFF0)},
      {"index too short for the bits", short_index},
      // Rank(0) would read the missing word.
      {"no words", std::string("\0\0\0\0\0\0\0\0"
                               "\x01\0\0\0\0\0\0\0"
                               "\x01\0\0\0\0\0\0\0",
                               24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileResource memory(c.bytes);
    RankedBitVector v;
    EXPECT_FALSE(v.LoadMapped(&memory));
  }
}

// An index whose counts fit but whose ranks are garbage gives wrong answers
// but never reads outside the vector.
TEST(RankedBitVectorTest, GarbageRanksStayInBounds) {
  std::string bytes = Saved(FromBits(std::vector<bool>(600, true)));
  std::mt19937 random(3);
  const size_t index_start = 8 + 4 * 19;
  for (size_t i = index_start; i < bytes.size(); ++i) {
    if (i < index_start + 4 ||
        (i >= index_start + 16 && i < index_start + 20)) {
      continue;  // keep the two counts
    }
    bytes[i] = static_cast<char>(random());
  }
  MemoryFileResource memory(bytes);
  RankedBitVector v;
  ASSERT_TRUE(v.LoadMapped(&memory));
  for (uint32_t i = 0; i < 700; ++i) {
    v.Select1(i);
    v.Select0(i);
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
