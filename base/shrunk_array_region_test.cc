/*
 * Round-trips regions through string streams with and without alignment, checks the byte layout
 * when earlier bytes shift the padding, and checks that bad or cut-short sizes fail with the
 * expected log line. Fill builds heap-owned regions, Write serializes them, and Header supplies
 * the aligned flag that the reader consults.
 */
#include "base/shrunk_array_region.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "gtest/gtest.h"

namespace {

fst::FstHeader Header(bool aligned) {
  fst::FstHeader header;
  // Only the aligned flag matters to ReadAlignedRegion, so the rest of the header keeps its
  // defaults.
  header.SetFlags(aligned ? fst::FstHeader::IS_ALIGNED : 0);
  return header;
}

// A region that owns a heap copy of `n` words 1, 2, 3, ...
void Fill(ShrunkArrayRegion* region, int n) {
  uint64_t* words = new uint64_t[n];
  for (int i = 0; i < n; ++i) words[i] = i + 1;
  region->dk0 = 0x1122334455667788;
  region->dk1 = 0x99aabbccddeeff00;
  region->words = words;
  region->num_words = n;
}

// align is passed as the final FstWriteOptions argument, and the prefix lets a test start the
// region at a non-zero stream offset.
std::string Write(const ShrunkArrayRegion& region, bool align,
                  const std::string& prefix = "") {
  std::ostringstream strm;
  strm << prefix;
  EXPECT_TRUE(WriteAlignedRegion(region, strm,
                                 fst::FstWriteOptions("out", true, true, true,
                                                      align)));
  return strm.str();
}

TEST(ShrunkArrayRegionTest, WritesAndReadsBackWithEitherAlignment) {
  for (bool align : {false, true}) {
    for (int n : {0, 1, 5}) {
      ShrunkArrayRegion region;
      Fill(&region, n);
      const std::string bytes = Write(region, align);
      // Unaligned, the 8 size bytes plus 16 key bytes make 24. Aligned, the size ends at 8,
      // padding runs to 16 and the key ends at 32, already a multiple of 16, so the total is 32.
      // Each word then adds 8 bytes.
      EXPECT_EQ((align ? 32u : 24u) + 8 * n, bytes.size());
      std::istringstream strm(bytes);
      ShrunkArrayRegion read;
      ASSERT_TRUE(ReadAlignedRegion(&read, strm, fst::FstReadOptions("in"),
                                    Header(align)));
      EXPECT_EQ(region.dk0, read.dk0);
      EXPECT_EQ(region.dk1, read.dk1);
      ASSERT_EQ(region.num_words, read.num_words);
      if (n > 0) {
        EXPECT_EQ(0, memcmp(region.words, read.words, 8 * n));
      }
      EXPECT_NE(nullptr, read.owner);
      // The reader must consume exactly what the writer produced, leaving the position at the end
      // of the bytes.
      EXPECT_EQ(bytes.size(), static_cast<size_t>(strm.tellg()));
    }
  }
}

TEST(ShrunkArrayRegionTest, AlignmentCountsFromTheStreamStart) {
  ShrunkArrayRegion region;
  Fill(&region, 1);
  // Padding is computed from the absolute stream position, so an 8-byte prefix moves the size to
  // offset 16 and the key to offset 32.
  const std::string bytes = Write(region, true, std::string(8, 'x'));
  // 8 bytes before, 8 of padding, the size, 8 of padding, key, word.
  ASSERT_EQ(56u, bytes.size());
  EXPECT_EQ(std::string(8, '\0'), bytes.substr(8, 8));
  int64_t size;
  memcpy(&size, bytes.data() + 16, 8);
  EXPECT_EQ(8, size);
  uint64_t dk0;
  memcpy(&dk0, bytes.data() + 32, 8);
  EXPECT_EQ(region.dk0, dk0);

  std::istringstream strm(bytes);
  // Starting the read at offset 8 reproduces the writer's positions, so the reader finds the same
  // padding.
  strm.seekg(8);
  ShrunkArrayRegion read;
  ASSERT_TRUE(ReadAlignedRegion(&read, strm, fst::FstReadOptions("in"),
                                Header(true)));
  EXPECT_EQ(1u, read.words[0]);
}

TEST(ShrunkArrayRegionTest, OddByteSizeRoundsTheWordCountDown) {
  // An unaligned region claiming 12 bytes is laid out as 8 size bytes, a 16-byte zero key and 12
  // word bytes, followed by four extra bytes that must stay unread.
  std::string bytes(24 + 12, '\0');
  const int64_t size = 12;
  memcpy(&bytes[0], &size, 8);
  bytes += "tail";
  std::istringstream strm(bytes);
  ShrunkArrayRegion read;
  ASSERT_TRUE(ReadAlignedRegion(&read, strm, fst::FstReadOptions("in"),
                                Header(false)));
  EXPECT_EQ(1u, read.num_words);
  EXPECT_EQ(36, strm.tellg());  // All 12 bytes were consumed.
}

// A byte size followed by `rest` zero bytes.
std::string SizeAnd(int64_t size, size_t rest) {
  return std::string(reinterpret_cast<const char*>(&size), 8) +
         std::string(rest, '\0');
}

TEST(ShrunkArrayRegionTest, BadSizesFailWithoutAllocating) {
  struct Case {
    std::string bytes;
    const char* log;
  } cases[] = {
      {"", "ERROR: Read: Failed to read size of region: in\n"},
      {std::string(5, '\0'), "ERROR: Read: Failed to read size of region: in\n"},
      {SizeAnd(int64_t{1} << 60, 16), "ERROR: Read: Read failed: in\n"},
      {SizeAnd(24, 16 + 16), "ERROR: Read: Read failed: in\n"},
      {SizeAnd(-8, 16), "ERROR: Read: Read failed: in\n"},
      {SizeAnd(0, 10), "ERROR: Read: Read failed: in\n"},  // Key cut short.
  };
  // In the cases, an empty or 5-byte stream cannot supply the size. A size of 2^60 exceeds the 0
  // bytes left after the key, and 24 exceeds the 16 left. -8 is negative. The 10 bytes after a
  // size of 0 cannot hold the 16-byte key, so the stream fails before the size check.
  for (const Case& c : cases) {
    std::istringstream strm(c.bytes);
    ShrunkArrayRegion read;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadAlignedRegion(&read, strm, fst::FstReadOptions("in"),
                                   Header(false)));
    EXPECT_EQ(c.log, testing::internal::GetCapturedStderr());
  }
}

TEST(ShrunkArrayRegionTest, ReleaseLeavesTheRegionEmpty) {
  ShrunkArrayRegion region;
  Fill(&region, 3);
  region.Release();
  EXPECT_EQ(nullptr, region.words);
  EXPECT_EQ(0u, region.num_words);
  region.Release();  // And the destructor releases once more: harmless.

  // The released region still holds its key, so it writes as an empty region. Reading that back
  // gives a MappedFile owner, which Release deletes and clears.
  std::istringstream strm(Write(region, false));
  ShrunkArrayRegion read;
  ASSERT_TRUE(ReadAlignedRegion(&read, strm, fst::FstReadOptions("in"),
                                Header(false)));
  read.Release();
  EXPECT_EQ(nullptr, read.owner);
}

}  // namespace
