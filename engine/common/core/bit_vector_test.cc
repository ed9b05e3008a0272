/*
 * Tests BitVector's sizing rules (n / 32 + 1 words, and none only for the size-0 constructor), its
 * text form, bit access, appending and copying, the death on an out-of-range Set, and saving and
 * loading the file form both copied and in place. Damaged records go through Load and LoadMapped
 * alike and must leave the vector empty with at most one logged error.
 */
#include "engine/common/core/bit_vector.h"

#include <cstdio>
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

// Raw bytes of each value in host byte order, four per value, to spell out expected or damaged
// file records.
std::string Uint32s(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t v : values) bytes.append(reinterpret_cast<const char*>(&v), 4);
  return bytes;
}

std::string Saved(const BitVector& v) {
  return SaveToBytes([&](FileResource* f) { return v.Save(f); });
}

TEST(BitVectorTest, WordCounts) {
  const struct {
    uint32_t bits;
    uint32_t words;
  } cases[] = {{1, 1}, {31, 1}, {32, 2}, {63, 2}, {64, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(BitVector(c.bits, false).word_count(), c.words) << c.bits;
  }
  BitVector none(0, true);
  EXPECT_EQ(none.word_count(), 0u);
  EXPECT_EQ(none.ToString(), "");
  BitVector empty;
  // Resize always makes words, so resizing an empty vector to 0 leaves 1 word where the size-0
  // constructor makes none.
  empty.Resize(0, false);
  EXPECT_EQ(empty.word_count(), 1u);
  EXPECT_EQ(empty.size(), 0u);
}

TEST(BitVectorTest, FilledConstruction) {
  BitVector ones(40, true);
  EXPECT_EQ(ones.word_count(), 2u);
  // Both words are all ones, including the 24 bits past the size in word 1.
  EXPECT_EQ(ones.Word(0), 0xFFFFFFFFu);
  EXPECT_EQ(ones.Word(1), 0xFFFFFFFFu);
  EXPECT_EQ(ones.ToString(), std::string(40, '1'));
}

TEST(BitVectorTest, GrowingFillsOnlyTheNewBits) {
  BitVector v(32, false);
  // 32 bits already sit in 2 words, so the new bits 32 to 39 are filled inside the existing word
  // 1.
  v.Resize(40, true);
  EXPECT_EQ(v.ToString(), std::string(32, '0') + std::string(8, '1'));

  BitVector w(10, false);
  w.Resize(20, true);
  EXPECT_EQ(w.word_count(), 1u);
  EXPECT_EQ(w.ToString(), std::string(10, '0') + std::string(10, '1'));

  w.Resize(12, false);  // shrinking keeps the remaining bits
  EXPECT_EQ(w.ToString(), "000000000011");
  w.Resize(14, false);  // and regrowing clears the bits it takes back
  EXPECT_EQ(w.ToString(), "00000000001100");
}

TEST(BitVectorTest, ReserveKeepsTheSize) {
  BitVector v("101");
  // 100 / 32 + 1 = 4 words.
  v.Reserve(100);
  EXPECT_EQ(v.word_count(), 4u);
  EXPECT_EQ(v.ToString(), "101");
  v.Reserve(1);  // below the size
  EXPECT_EQ(v.word_count(), 4u);
}

TEST(BitVectorTest, TextForm) {
  // The 'a' and the space are skipped.
  EXPECT_EQ(BitVector("1a0 1").ToString(), "101");
  BitVector empty("");
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.word_count(), 1u);
  EXPECT_EQ(empty.ToString(), "");
}

TEST(BitVectorTest, ReferenceSetsAndClears) {
  BitVector v(8, false);
  BitVector::Reference(3, &v) = true;
  BitVector::Reference(5, &v) = true;
  // Clearing bit 3 leaves only bit 5, the sixth character.
  BitVector::Reference(3, &v) = false;
  EXPECT_EQ(v.ToString(), "00000100");
  EXPECT_TRUE(BitVector::Reference(5, &v));
}

TEST(BitVectorTest, AppendAndCopy) {
  BitVector v("110");
  v.Append(BitVector("0111"));
  EXPECT_EQ(v.ToString(), "1100111");
  // Appending the vector to itself doubles its 7 bits to 14.
  v.Append(v);
  EXPECT_EQ(v.ToString(), "11001111100111");

  BitVector copy(v);
  EXPECT_TRUE(copy.Equals(v));
  copy.Set(2);
  EXPECT_FALSE(copy.Equals(v));
  // Copying from itself keeps the bits; bit 2 was set just above.
  copy.CopyFrom(copy);
  EXPECT_EQ(copy.ToString(), "11101111100111");
  BitVector none;
  copy = none;
  EXPECT_EQ(copy.word_count(), 0u);
}

TEST(BitVectorTest, SetPastTheSizeEndsTheProcess) {
  EXPECT_DEATH(
      {
        Logger::GetInstance().SetSink([](int, const char*, const char* text) {
          fprintf(stderr, "%s\n", text);
        });
        BitVector(5, false).Set(5);
      },
      "\\[bit_vector.cc:[0-9]+\\] Out of range in bitvector set \\( 5 >= 5 "
      "\\)");
}

TEST(BitVectorTest, SavesAndLoadsBothWays) {
  // Bits 0 and 33 give word 0 = 1 and word 1 = 2 (bit 1 of it); 40 bits take 2 words, so 8 + 4 * 2
  // = 16 bytes.
  BitVector v(40, false);
  v.Set(0);
  v.Set(33);
  EXPECT_EQ(v.SerializedSize(), 16u);
  const std::string bytes = Saved(v);
  EXPECT_EQ(bytes, Uint32s({2, 40, 1, 2}));

  BitVector read;
  auto stdio = StdioResourceOver(bytes + "tail");
  ASSERT_TRUE(read.Load(stdio.get()));
  EXPECT_TRUE(read.Equals(v));
  // Reading stops after the record; the "tail" bytes stay unread.
  EXPECT_EQ(stdio->Tell(), 16);

  BitVector mapped;
  MemoryFileResource memory(bytes + "tail");
  ASSERT_TRUE(mapped.LoadMapped(&memory));
  EXPECT_EQ(memory.Tell(), 16);
  EXPECT_EQ(mapped.ToString(), v.ToString());
  EXPECT_FALSE(mapped.owns());
  // Same bits, but one owns its words and the other does not.
  EXPECT_FALSE(mapped.Equals(read));

  // Changing a mapped vector leaves the resource's bytes alone.
  mapped.Set(1);
  // Set copied the borrowed words into the vector's own, which is why it owns them now and a fresh
  // mapped load still reads bit 1 as clear.
  EXPECT_TRUE(mapped.owns());
  EXPECT_TRUE(mapped.Get(1));
  memory.Rewind();
  BitVector again;
  ASSERT_TRUE(again.LoadMapped(&memory));
  EXPECT_FALSE(again.Get(1));
}

TEST(BitVectorTest, LoadMappedNeedsAMemoryResource) {
  auto stdio = StdioResourceOver(Uint32s({1, 3, 5}));
  BitVector v;
  EXPECT_FALSE(v.LoadMapped(stdio.get()));
  // The failed load leaves the vector empty.
  EXPECT_EQ(v.size(), 0u);
}

TEST(BitVectorTest, DamagedRecordsFailBothWays) {
  const struct {
    const char* name;
    std::string bytes;
    const char* error;  // nullptr: fails without a message of its own
  } cases[] = {
      {"no counts", "\x01\x00", nullptr},
      {"no bit count", Uint32s({1}), nullptr},
      {"words past the end", Uint32s({3, 40, 1, 2}), "needs 12 bytes"},
      {"huge word count", Uint32s({0x40000000, 1}), "needs 4294967296 bytes"},
      {"bits past the words", Uint32s({1, 32, 7}), "does not fit"},
      {"bits without words", Uint32s({0, 1}), "does not fit"},
  };
  // In order: 3 words need 12 bytes but only 8 remain; 0x40000000 words need 2^32 bytes, a count
  // past 32 bits; 32 bits need 32 / 32 + 1 = 2 words, not 1; and 1 bit needs a word.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool in_memory : {false, true}) {
      ScopedLogCapture log;
      // Starting from one bit shows that a failed load empties the vector.
      BitVector v("1");
      bool loaded;
      if (in_memory) {
        MemoryFileResource memory(c.bytes);
        loaded = v.LoadMapped(&memory);
      } else {
        loaded = v.Load(StdioResourceOver(c.bytes).get());
      }
      EXPECT_FALSE(loaded);
      EXPECT_EQ(v.size(), 0u);
      if (c.error != nullptr) {
        EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
      } else {
        EXPECT_TRUE(log.messages().empty());
      }
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
