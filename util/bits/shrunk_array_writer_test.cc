/*
 * Tests the ShrunkArray writer through WriterPeer, which reads and sets the writer's private
 * state. The tests cover bit packing in WriteBits, the width grouping of QuartileWidthCost and the
 * split table, and whole Build runs that check padding, header size and output length. They also
 * check that ShrunkArray::Build rejects a complexity outside 1 to 3.
 */
#include "util/bits/shrunk_array_writer.h"

#include <cstdint>
#include <vector>

#include "gtest/gtest.h"
#include "util/bits/shrunk_array.h"

namespace shrunk_array_internal {

// A friend of Writer<uint32_t>; its references let tests set width_min_ and width_max_ directly
// instead of running AnalyzeValues first.
class WriterPeer {
 public:
  using W = Writer<uint32_t>;
  static int& bits_buffered(W& w) { return w.bits_buffered_; }
  static uint64_t& bit_buffer(W& w) { return w.bit_buffer_; }
  static int& width_min(W& w) { return w.width_min_; }
  static int& width_max(W& w) { return w.width_max_; }
  static W::SplitCost* split_row(W& w, int p) { return w.split_table_[p]; }
  static void AnalyzeValues(W& w) { w.AnalyzeValues(); }
  static int64_t positions_padded(const W& w) { return w.positions_padded_; }
  static uint64_t offset_base(const W& w) { return w.offset_base_; }
  static int64_t bits_header(const W& w) { return w.best_bits_header_; }
  static int64_t bits_main(const W& w) { return w.best_bits_main_; }
  // Appends the partly filled buffer word without clearing it, so tests can see bits that
  // WriteBits has not yet emitted.
  static void Flush(W& w, std::vector<uint64_t>* out) {
    if (w.bits_buffered_ > 0) out->push_back(w.bit_buffer_);
  }
};

namespace {

using ::testing::ExitedWithCode;
using P = WriterPeer;

struct WriterTest : ::testing::Test {
  std::vector<uint64_t> out;
  uint64_t key[2];
  // No values and zero positions: the fixture only calls WriteBits and the width helpers, never
  // Build.
  Writer<uint32_t> writer{nullptr, 0, 3, key, &out};
};

TEST_F(WriterTest, WriteBitsPacksFromTheLowBitUp) {
  // The first value takes the lowest bits: 5 + 2·8 + 7·64 + 1·512 = 981 = 0x3D5.
  for (uint64_t v : {5, 2, 7, 1}) writer.WriteBits(v, 3);
  P::Flush(writer, &out);
  EXPECT_EQ(std::vector<uint64_t>{0x3D5}, out);
}

TEST_F(WriterTest, WriteBitsAtWordBoundaries) {
  // A full 64-bit field emits a word at once and leaves the buffer empty.
  writer.WriteBits(0x8000000000000001u, 64);
  EXPECT_EQ(std::vector<uint64_t>{0x8000000000000001u}, out);
  EXPECT_EQ(0u, P::bit_buffer(writer));
  EXPECT_EQ(0, P::bits_buffered(writer));

  writer.WriteBits(0, 40);
  const uint64_t field = (uint64_t{0x1AB} << 24) | 0xC0FFEE;  // 33 bits
  // The 40 zero bits and the low 24 bits of the field complete a word, 0xC0FFEE shifted up by 40;
  // the top 9 bits, 0x1AB, stay buffered.
  writer.WriteBits(field, 33);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(uint64_t{0xC0FFEE} << 40, out[1]);
  EXPECT_EQ(0x1ABu, P::bit_buffer(writer));
  EXPECT_EQ(9, P::bits_buffered(writer));

  // With 9 bits buffered, a 64-bit field completes exactly one more word and leaves 9 bits behind.
  writer.WriteBits(~uint64_t{0}, 64);  // never too wide for 64 bits
  EXPECT_EQ(3u, out.size());
}

TEST_F(WriterTest, WriteBitsRejectsValuesWiderThanTheField) {
  // The value 8 needs 4 bits, so the width check exits with code 1.
  EXPECT_EXIT(writer.WriteBits(8, 3), ExitedWithCode(1),
              "FATAL: Check failed: 0==data >> width 0==1");
}

TEST_F(WriterTest, QuartileWidthCost) {
  int widths[4];
  int64_t hist[65] = {};
  P::width_min(writer) = 1;
  P::width_max(writer) = 10;
  EXPECT_EQ(0, writer.QuartileWidthCost(0, hist, widths));

  // Ten values of widths 1 to 10 form groups of 3, 3, 2 and 2.
  for (int w = 1; w <= 10; ++w) hist[w] = 1;
  EXPECT_EQ(3 * 3 + 3 * 6 + 2 * 8 + 2 * 10,
            writer.QuartileWidthCost(10, hist, widths));
  EXPECT_EQ((std::vector<int>{3, 6, 8, 10}),
            std::vector<int>(widths, widths + 4));

  // Values of width 0 still take a bit each.
  int64_t zeros[65] = {5};
  P::width_min(writer) = 0;
  P::width_max(writer) = 0;
  EXPECT_EQ(5, writer.QuartileWidthCost(5, zeros, widths));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}),
            std::vector<int>(widths, widths + 4));
}

TEST_F(WriterTest, SplitTableFindsCheapestGroupsAndKeepsLargerSplitOnTies) {
  P::width_min(writer) = 2;
  P::width_max(writer) = 8;
  int64_t hist[65] = {};
  hist[2] = 10;
  hist[8] = 1;
  writer.FillSplitTable(hist);
  // One group: 11 values of 8 bits; two groups: 10 x 2 + 1 x 8.
  EXPECT_EQ(88, P::split_row(writer, 0)[8].cost);
  EXPECT_EQ(28, P::split_row(writer, 1)[8].cost);
  EXPECT_EQ(2, P::split_row(writer, 1)[8].width);
  // Adding a group at width 2, the lowest width, costs exactly row 1's entry at 2 and reports
  // split width 2.
  const auto at_min = writer.BestSplitCost(1, 2);
  EXPECT_EQ(P::split_row(writer, 1)[2].cost, at_min.cost);
  EXPECT_EQ(2, at_min.width);

  // Two values of width 1, one of 2, one of 4: splitting the top group of
  // 4 bits at 1 costs 4 x 2 + 1 x 2 = 10, at 2 costs 4 x 1 + 2 x 3 = 10.
  P::width_min(writer) = 1;
  P::width_max(writer) = 4;
  int64_t tie[65] = {};
  tie[1] = 2;
  tie[2] = 1;
  tie[4] = 1;
  writer.FillSplitTable(tie);
  // Row 0 plus a top group of 4 bits makes two groups; both splits cost 10, and the larger width,
  // 2, is kept.
  const auto best = writer.BestSplitCost(0, 4);
  EXPECT_EQ(10, best.cost);
  EXPECT_EQ(2, best.width);
}

TEST(WriterPaddingTest, PaddedPositionsAndHeaderBits) {
  struct Case {
    int64_t count;
    int64_t padded;
    int64_t header_bits;
  };
  // Each case pins the padded position count and, for block layouts, the header bits; counts such
  // as 97 and 250 stay unpadded.
  const Case cases[] = {{1, 64, 192},    {64, 64, 192},   {65, 96, 256},
                        {97, 97, 258},   {128, 128, 320}, {129, 192, 512},
                        {200, 224, 576}, {250, 250, 628}};
  for (const Case& c : cases) {
    // Distinct 10-bit values with a rare wide one favour a block layout.
    std::vector<uint32_t> values(c.count);
    for (int64_t i = 0; i < c.count; ++i) {
      // Every sixteenth value, from index 5, is 31 bits wide; the rest are below 1000, so at most
      // 10 bits.
      values[i] =
          static_cast<uint32_t>(i % 16 == 5 ? 0x40000000 + i : i * 13 % 1000);
    }
    // Three words already sit in out, so the writer must start after them, and offset_base counts
    // bits from the start of out.
    std::vector<uint64_t> out = {1, 2, 3};
    uint64_t key[2];
    Writer<uint32_t> writer(values.data(), c.count, 3, key, &out);
    writer.Build();
    EXPECT_EQ(c.padded, P::positions_padded(writer)) << c.count;
    if (c.count >= 64) {
      // The top bit of key[1] marks a block layout, whose offset base must also fall on a word
      // boundary.
      ASSERT_TRUE(key[1] >> 63) << "no block layout for " << c.count;
      EXPECT_EQ(c.header_bits, P::bits_header(writer)) << c.count;
      EXPECT_EQ(0u, P::offset_base(writer) % 64) << c.count;
    }
    // Lexicons, headers and the value stream fill exactly the words added.
    const uint64_t end_bits =
        P::offset_base(writer) + P::bits_header(writer) + P::bits_main(writer);
    EXPECT_EQ((end_bits + 63) / 64, out.size()) << c.count;
  }
}

TEST(WriterDeathTest, ComplexityOutsideOneToThree) {
  std::vector<uint64_t> out;
  uint64_t key[2];
  const uint32_t value = 1;
  // Complexity must lie in 1 to 3; both ends fail the check with exit code 1.
  EXPECT_EXIT(ShrunkArray::Build(&value, 1, 0, key, &out), ExitedWithCode(1),
              "FATAL: Check failed: complexity_>=1 0>=1");
  EXPECT_EXIT(ShrunkArray::Build(&value, 1, 4, key, &out), ExitedWithCode(1),
              "FATAL: Check failed: complexity_<=3 4<=3");
}

}  // namespace
}  // namespace shrunk_array_internal
