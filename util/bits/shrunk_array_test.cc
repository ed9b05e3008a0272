#include "util/bits/shrunk_array.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace {

using ::testing::ExitedWithCode;

std::vector<uint64_t> ReadAll(const std::vector<uint64_t>& words,
                              const uint64_t* key, size_t count) {
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Init(words.data(), key);
  std::vector<uint64_t> values;
  for (size_t i = 0; i < count; ++i) values.push_back(reader->Get(i));
  return values;
}

TEST(ShrunkArrayTest, EmptyInputWritesNothing) {
  std::vector<uint64_t> words;
  uint64_t key[2] = {7, 7};
  ShrunkArray::Build<uint32_t>(nullptr, 0, 3, key, &words);
  EXPECT_EQ(0u, key[0]);
  EXPECT_EQ(0u, key[1]);
  EXPECT_TRUE(words.empty());
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Init(words.data(), key);
  EXPECT_EQ(0u, reader->GetConst(5));
}

TEST(ShrunkArrayTest, SmallArrayIsPlainFlat) {
  const uint16_t values[] = {5, 2, 7, 1};
  std::vector<uint64_t> words;
  uint64_t key[2];
  ShrunkArray::Build(values, 4, 3, key, &words);
  EXPECT_EQ(3u, key[0]);
  EXPECT_EQ(0u, key[1]);
  EXPECT_EQ(std::vector<uint64_t>{0x3D5}, words);
  EXPECT_EQ((std::vector<uint64_t>{5, 2, 7, 1}), ReadAll(words, key, 4));
}

TEST(ShrunkArrayTest, ThousandZerosTakeNoWords) {
  const std::vector<uint8_t> zeros(1000, 0);
  std::vector<uint64_t> words = {11, 12};
  uint64_t key[2];
  ShrunkArray::Build(zeros.data(), zeros.size(), 3, key, &words);
  EXPECT_EQ(2u, words.size());
  EXPECT_EQ(uint64_t{128} << 13, key[0]);
  EXPECT_EQ(0u, key[1]);
  EXPECT_EQ(std::vector<uint64_t>(1000, 0), ReadAll(words, key, 1000));
}

TEST(ShrunkArrayTest, OneRareValueGetsAFlatLexicon) {
  std::vector<uint32_t> values(999, 1000000);
  values.push_back(3);
  std::vector<uint64_t> words;
  uint64_t key[2];
  ShrunkArray::Build(values.data(), values.size(), 3, key, &words);
  EXPECT_EQ(1u, key[0] & 0x7F);
  EXPECT_EQ(19u, (key[0] >> 7) & 0x3F);
  EXPECT_EQ(22u, key[0] >> 13);
  EXPECT_EQ((uint64_t{2} << 42) | (uint64_t{19} << 49) | (uint64_t{19} << 55),
            key[1]);
  // 22 bits of lexicon, then one bit per value: 999 ones and a zero.
  ASSERT_EQ((22 + 1000 + 63) / 64, static_cast<int>(words.size()));
  EXPECT_EQ(1000000u | (3u << 20), words[0] & 0x3FFFFF);
  EXPECT_EQ(~uint64_t{0} >> 22, words[0] >> 22);
  const std::vector<uint64_t> read = ReadAll(words, key, values.size());
  EXPECT_EQ(std::vector<uint64_t>(values.begin(), values.end()), read);
}

// One block of four values of profile 0 with a lexicon: X0 = 2, Y0 = 5,
// offset base 64; entry v lies at 64 - 5 (v + 1).
TEST(ShrunkArrayTest, ProfileLexiconEntriesLieDownwardFromTheirEnd) {
  const uint64_t entries[] = {17, 3, 30, 9};
  std::vector<uint64_t> words(5, 0);
  for (int v = 0; v < 4; ++v) words[0] |= entries[v] << (59 - 5 * v);
  // Words 1 to 3: profiles of quarters 0 and 1 (all 0) and the offset word:
  // quarter 0 (32 fields of 2 bits) starts at bit 256, quarter 1 at 320.
  words[3] = uint64_t{320} << 13;
  words[4] = 0xE4;  // fields 0, 1, 2, 3
  const uint64_t key[2] = {uint64_t{64} << 13,
                           2 | (uint64_t{5} << 7) | (uint64_t{1} << 63)};
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Init(words.data(), key);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i], reader->GetConst(i)) << i;
    EXPECT_EQ(entries[i], reader->Get(i)) << i;
  }
  std::string error;
  EXPECT_TRUE(ShrunkArray::IsValid(words.data(), 5, key, 4, &error)) << error;
}

TEST(ShrunkArrayTest, InitFixedWidthIgnoresDk1) {
  const std::vector<uint64_t> words = {0x3D5};
  const uint64_t key[2] = {3, ~uint64_t{0}};
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->InitFixedWidth(words.data(), key);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ((std::vector<uint64_t>{5, 2, 7, 1})[i], reader->Get(i));
  }
  const uint64_t bad_key[2] = {3 | (5 << 7), 0};
  EXPECT_EXIT(reader->InitFixedWidth(words.data(), bad_key), ExitedWithCode(1),
              "FATAL: Check failed: \\(dk0 >> 7\\) & 0x3F==0 5==0");
}

// A reader pointed at a plain array keeps nothing of the array it read
// before: neither its decoded lexicon nor where its words end.
TEST(ShrunkArrayTest, InitFixedWidthForgetsThePreviousArray) {
  std::vector<uint16_t> values(999, 1000);
  values.push_back(3);
  std::vector<uint64_t> lexicon_words;
  uint64_t lexicon_key[2];
  ShrunkArray::Build(values.data(), values.size(), 3, lexicon_key,
                     &lexicon_words);
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Init(lexicon_words.data(), lexicon_key, values.size());
  ASSERT_EQ(1000u, reader->Get(0));
  const std::vector<uint64_t> words = {0x3D5};
  const uint64_t key[2] = {3, 0};
  reader->InitFixedWidth(words.data(), key);
  const std::vector<uint64_t> expected = {5, 2, 7, 1};
  uint8_t run[4];
  reader->GetRange(0, 4, run);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i], run[i]) << i;
    EXPECT_EQ(expected[i], reader->GetConst(i)) << i;
  }
}

TEST(ShrunkArrayTest, ReadingAFieldWiderThan64BitsIsFatal) {
  const uint64_t words[2] = {0, 0};
  const uint64_t key[2] = {65, 0};
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Init(words, key);
  EXPECT_EXIT(reader->GetConst(0), ExitedWithCode(1),
              "FATAL: Check failed: width<=64 65<=64");
}

TEST(ShrunkArrayTest, ReadersReadWordsAtAnyAddress) {
  std::vector<uint32_t> values;
  std::mt19937 rng(7);
  for (int i = 0; i < 700; ++i) values.push_back(rng() % (i % 3 ? 20 : 100000));
  std::vector<uint64_t> words;
  uint64_t key[2];
  ShrunkArray::Build(values.data(), values.size(), 3, key, &words);
  for (size_t shift : {1, 4, 20}) {
    std::vector<char> bytes(shift + 8 * words.size());
    std::memcpy(bytes.data() + shift, words.data(), 8 * words.size());
    std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
    std::unique_ptr<ShrunkArray::UnalignedLittleEndianReader> le(
        ShrunkArray::NewUnalignedLittleEndianReader());
    reader->Init(bytes.data() + shift, key);
    le->Init(bytes.data() + shift, key);
    for (size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(values[i], reader->Get(i)) << i;
      ASSERT_EQ(values[i], le->Get(i)) << i;
      const size_t j = values.size() - 1 - i;
      ASSERT_EQ(values[j], le->GetConst(j)) << j;
    }
  }
}

enum class Shape {
  kRandom,
  kNarrow,
  kRepetitive,
  kZipf,
  kRareWide,
  kTopBits,
  kBand
};

// Seeded inputs of the given shape, clipped to T.
template <typename T>
std::vector<T> MakeValues(Shape shape, size_t count, std::mt19937_64* rng) {
  const uint64_t max = std::numeric_limits<T>::max();
  std::vector<T> values(count);
  std::vector<uint64_t> pool(8);
  for (uint64_t& p : pool) p = (*rng)() & max;
  for (size_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    switch (shape) {
      case Shape::kRandom:
        v = (*rng)();
        break;
      case Shape::kNarrow:
        v = (*rng)() % 13;
        break;
      case Shape::kRepetitive:
        v = pool[(*rng)() % pool.size()];
        break;
      case Shape::kZipf: {
        // Rank r drawn with probability about 1 / r.
        const double u = std::uniform_real_distribution<double>(0, 1)(*rng);
        v = static_cast<uint64_t>(std::exp(u * std::log(50000.0))) * 37;
        break;
      }
      case Shape::kRareWide:
        v = (*rng)() % 64 == 0 ? (*rng)() : (*rng)() % 3;
        break;
      case Shape::kTopBits:
        v = max - (*rng)() % 4;
        break;
      case Shape::kBand:
        // Hundreds of values in a band, the likelier the lower, as the
        // half-precision bits of weights are.
        v = 0x4000 + ((*rng)() % 600) * ((*rng)() % 600) / 600;
        break;
    }
    values[i] = static_cast<T>(v & max);
  }
  return values;
}

struct BuildStats {
  int builds = 0;
  int block_mode = 0;
  int profile_lexicons = 0;
  int last_lexicons = 0;
  // Small lexicons of narrow entries for all four profiles (block mode)
  // or for profile 3 (flat mode): runs read a table of the decoded
  // entries.
  int decoded_lexicons = 0;
  int decoded_flat_lexicons = 0;
};

template <typename T>
void CheckRoundTrip(BuildStats* stats) {
  const size_t counts[] = {1,  2,   31,  32,  33,  63,  64,  65,   95,  96,
                           97, 127, 128, 129, 200, 250, 256, 1000, 4099};
  const Shape shapes[] = {Shape::kRandom, Shape::kNarrow,   Shape::kRepetitive,
                          Shape::kZipf,   Shape::kRareWide, Shape::kTopBits,
                          Shape::kBand};
  std::mt19937_64 rng(sizeof(T) * 1000 + 1);
  for (Shape shape : shapes) {
    for (size_t count : counts) {
      const std::vector<T> values = MakeValues<T>(shape, count, &rng);
      for (int complexity = 1; complexity <= 3; ++complexity) {
        SCOPED_TRACE(testing::Message()
                     << "bytes " << sizeof(T) << " shape " << int(shape)
                     << " count " << count << " complexity " << complexity);
        // Words of an earlier array come first.
        std::vector<uint64_t> words(rng() % 3, 0xDEADBEEF);
        uint64_t key[2];
        ShrunkArray::Build(values.data(), count, complexity, key, &words);
        ++stats->builds;
        const bool block_mode = key[1] >> 63;
        const bool profile_lexicon = ((key[1] >> 7) & 0x7F) ||
                                     ((key[1] >> 21) & 0x7F) ||
                                     ((key[1] >> 35) & 0x7F);
        stats->block_mode += block_mode;
        stats->profile_lexicons += profile_lexicon;
        stats->last_lexicons += ((key[1] >> 42) & 0x7F) != 0;
        {
          const int x[4] = {int(key[1] & 0x7F), int((key[1] >> 14) & 0x7F),
                            int((key[1] >> 28) & 0x7F), int(key[0] & 0x7F)};
          const int y[7] = {int((key[1] >> 7) & 0x7F),
                            int((key[1] >> 21) & 0x7F),
                            int((key[1] >> 35) & 0x7F),
                            int((key[1] >> 42) & 0x7F),
                            int(((key[1] >> 49) & 0x3F) + 1),
                            int(((key[1] >> 55) & 0x3F) + 1),
                            int(((key[0] >> 7) & 0x3F) + 1)};
          bool decoded = block_mode;
          uint64_t entries = 0;
          for (int p = 0; p < 4; ++p) {
            decoded = decoded && x[p] <= 14 && y[p] != 0;
            entries += uint64_t{1} << (x[p] <= 14 ? x[p] : 0);
          }
          for (int e : y) decoded = decoded && e <= 16;
          stats->decoded_lexicons += decoded && entries <= (1 << 14);
          bool flat = !block_mode && y[3] != 0 && x[3] <= 14;
          for (int r = 3; r < 7; ++r) flat = flat && y[r] <= 16;
          stats->decoded_flat_lexicons += flat;
        }
        if (complexity == 1) {
          ASSERT_EQ(0u, key[1]);
          ASSERT_EQ(0u, (key[0] >> 7) & 0x3F);
        }
        if (complexity == 2) {
          ASSERT_FALSE(profile_lexicon);
        }

        std::string error;
        ASSERT_TRUE(ShrunkArray::IsValid(words.data(), words.size(), key, count,
                                         &error))
            << error;
        std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
        reader->Init(words.data(), key);
        for (size_t i = 0; i < count; ++i) {
          ASSERT_EQ(values[i], reader->Get(i)) << "Get " << i;
        }
        // Random access, and a forward scan that random reads interrupt.
        for (size_t n = 0; n < count; ++n) {
          const size_t i = rng() % count;
          ASSERT_EQ(values[i], reader->GetConst(i)) << "GetConst " << i;
        }
        // Pairs, over every quarter and block boundary.
        for (size_t i = 0; i + 1 < count; ++i) {
          const std::pair<uint64_t, uint64_t> pair = reader->GetPairConst(i);
          ASSERT_EQ(values[i], pair.first) << "GetPairConst " << i;
          ASSERT_EQ(values[i + 1], pair.second) << "GetPairConst " << i;
        }
        reader->Init(words.data(), key);
        for (size_t i = 0; i < count; ++i) {
          if (i % 7 == 3) reader->GetConst(rng() % count);
          if (i % 50 == 10) reader->Get(rng() % count);
          ASSERT_EQ(values[i], reader->Get(i)) << "interrupted Get " << i;
        }
        // Runs of every length up to past two chunks, from any start.
        std::vector<uint64_t> run(count);
        for (size_t n = 0; n < 40 && count > 0; ++n) {
          const size_t begin = rng() % count;
          const size_t length = std::min<size_t>(rng() % 80, count - begin);
          reader->GetRange(begin, length, run.data());
          for (size_t k = 0; k < length; ++k) {
            ASSERT_EQ(values[begin + k], run[k]) << "GetRange " << begin + k;
          }
        }
        reader->GetRange(0, count, run.data());
        ASSERT_TRUE(std::equal(values.begin(), values.end(), run.begin()))
            << "GetRange of all";
        // Knowing the count, reads in order decode ahead; runs through one
        // cursor continue each other, and jumps locate again.
        reader->Init(words.data(), key, count);
        for (size_t i = 0; i < count; ++i) {
          if (i % 37 == 5) reader->Get(rng() % count);
          ASSERT_EQ(values[i], reader->Get(i)) << "sized Get " << i;
        }
        // Single reads knowing the count load fields 8 bytes at a time and
        // read the decoded entries, up to the last value.
        for (size_t i = 0; i < count; ++i) {
          ASSERT_EQ(values[i], reader->GetConst(i)) << "sized GetConst " << i;
        }
        for (size_t i = 0; i + 1 < count; ++i) {
          const std::pair<uint64_t, uint64_t> pair = reader->GetPairConst(i);
          ASSERT_EQ(values[i], pair.first) << "sized GetPairConst " << i;
          ASSERT_EQ(values[i + 1], pair.second) << "sized GetPairConst " << i;
        }
        ShrunkArray::Cursor cursor;
        for (size_t begin = 0; begin < count;) {
          const size_t length = std::min<size_t>(rng() % 20, count - begin);
          reader->GetRange(begin, length, run.data(), &cursor);
          for (size_t k = 0; k < length; ++k) {
            ASSERT_EQ(values[begin + k], run[k]) << "cursor run " << begin + k;
          }
          begin = rng() % 5 == 0 ? rng() % count : begin + length;
        }
        // Runs longer than a cursor holds, decoded into the values' own
        // type; Get goes on through the same cursor after them.
        std::vector<T> typed(count);
        ShrunkArray::Cursor typed_cursor;
        for (size_t begin = 0; begin < count;) {
          const size_t length = std::min<size_t>(rng() % 150, count - begin);
          reader->GetRange(begin, length, typed.data(), &typed_cursor);
          ASSERT_TRUE(std::equal(typed.begin(), typed.begin() + length,
                                 values.begin() + begin))
              << "typed run " << begin << " " << length;
          begin += length;
          if (begin < count && rng() % 3 == 0) {
            ASSERT_EQ(values[begin], reader->Get(begin, &typed_cursor))
                << "Get after a typed run " << begin;
            ++begin;
          }
          if (rng() % 5 == 0) begin = rng() % count;
        }
      }
    }
  }
}

TEST(ShrunkArrayTest, RoundTripsAllTypesAndShapes) {
  BuildStats stats;
  CheckRoundTrip<uint8_t>(&stats);
  CheckRoundTrip<uint16_t>(&stats);
  CheckRoundTrip<uint32_t>(&stats);
  CheckRoundTrip<uint64_t>(&stats);
  // The shapes reach every kind of layout.
  EXPECT_GT(stats.block_mode, 0);
  EXPECT_GT(stats.profile_lexicons, 0);
  EXPECT_GT(stats.last_lexicons, 0);
  EXPECT_GT(stats.decoded_lexicons, 0);
  EXPECT_GT(stats.decoded_flat_lexicons, 0);
}

TEST(ShrunkArrayTest, BuildIsDeterministic) {
  std::mt19937_64 rng(3);
  const std::vector<uint32_t> values =
      MakeValues<uint32_t>(Shape::kZipf, 3000, &rng);
  std::vector<uint64_t> a, b;
  uint64_t key_a[2], key_b[2];
  ShrunkArray::Build(values.data(), values.size(), 3, key_a, &a);
  ShrunkArray::Build(values.data(), values.size(), 3, key_b, &b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(key_a[0], key_b[0]);
  EXPECT_EQ(key_a[1], key_b[1]);
}

TEST(ShrunkArrayTest, ArraysBuiltIntoOneVectorDecodeSeparately) {
  std::mt19937_64 rng(5);
  const std::vector<uint16_t> first =
      MakeValues<uint16_t>(Shape::kRepetitive, 1000, &rng);
  const std::vector<uint32_t> second =
      MakeValues<uint32_t>(Shape::kZipf, 777, &rng);
  std::vector<uint64_t> words;
  uint64_t key1[2], key2[2];
  ShrunkArray::Build(first.data(), first.size(), 3, key1, &words);
  const size_t first_words = words.size();
  ShrunkArray::Build(second.data(), second.size(), 3, key2, &words);
  EXPECT_GE(key2[0] >> 13, 64 * first_words);

  std::unique_ptr<uint64_t[]> copy(ShrunkArray::CopyWords(words));
  std::unique_ptr<ShrunkArray::Reader> r1(ShrunkArray::NewReader());
  std::unique_ptr<ShrunkArray::Reader> r2(ShrunkArray::NewReader());
  r1->Init(copy.get(), key1);
  r2->Init(copy.get(), key2);
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], r1->Get(i));
  for (size_t i = 0; i < second.size(); ++i) ASSERT_EQ(second[i], r2->Get(i));
}

// A block-mode array written field by field: each value's profile is
// drawn at random, its field is random bits of the profile's main width,
// and with lexicons the value is the entry that the field names (profile
// 3's four sub-lexicons all of one width). The values' stream follows the
// block headers and ends the words, so that runs near the end cannot use
// 8-byte loads.
struct BlockArray {
  std::vector<uint64_t> words;
  uint64_t key[2];
  std::vector<uint64_t> values;
};

void PutBits(uint64_t position, int width, uint64_t bits,
             std::vector<uint64_t>* words) {
  for (int i = 0; i < width; ++i, ++position) {
    if ((bits >> i) & 1) {
      (*words)[position / 64] |= uint64_t{1} << (position % 64);
    }
  }
}

uint64_t RandomBits(int width, std::mt19937_64* rng) {
  return width == 0 ? 0 : (*rng)() >> (64 - width);
}

// entry_width[p] is 0 for no lexicons at all, else profile p's entry width
// (p = 3: of each sub-lexicon).
BlockArray MakeBlockArray(const int (&width)[4], const int (&entry_width)[4],
                          size_t count, std::mt19937_64* rng) {
  const bool lexicons = entry_width[0] != 0;
  // Lexicons of profiles 0 to 2 downward from E0, then profile 3's records.
  std::vector<uint64_t> entries[4];
  uint64_t lexicon_bits = 0;
  for (int p = 0; p < 4 && lexicons; ++p) {
    entries[p].resize(uint64_t{1} << width[p]);
    for (uint64_t& e : entries[p]) e = RandomBits(entry_width[p], rng);
    lexicon_bits += p < 3 ? entry_width[p] * entries[p].size()
                          : entry_width[3] * 4 * ((entries[3].size() + 3) / 4);
  }
  const uint64_t e0 = (lexicon_bits + 63) / 64 * 64;
  const uint64_t blocks = (count + 127) / 128;
  const uint64_t header = e0 / 64;
  std::vector<int> profiles(blocks * 128, 0);
  for (size_t i = 0; i < count; ++i) profiles[i] = (*rng)() % 4;
  // Quarters start where the quarters before them end, padding included.
  std::vector<uint64_t> starts(4 * blocks + 1, 64 * (header + 5 * blocks));
  for (uint64_t q = 0; q < 4 * blocks; ++q) {
    starts[q + 1] = starts[q];
    for (int j = 0; j < 32; ++j) starts[q + 1] += width[profiles[32 * q + j]];
  }
  uint64_t end = starts[0];
  for (size_t i = 0; i < count; ++i) end += width[profiles[i]];
  BlockArray array;
  array.words.assign((end + 63) / 64, 0);
  uint64_t lexicon_end = e0;
  for (int p = 0; p < 3 && lexicons; ++p) {
    for (uint64_t v = 0; v < entries[p].size(); ++v) {
      PutBits(lexicon_end - (v + 1) * entry_width[p], entry_width[p],
              entries[p][v], &array.words);
    }
    lexicon_end -= entry_width[p] * entries[p].size();
  }
  for (uint64_t f = 0; f < entries[3].size(); ++f) {
    const uint64_t below =
        (f / 4) * 4 * entry_width[3] + (f % 4 + 1) * entry_width[3];
    PutBits(lexicon_end - below, entry_width[3], entries[3][f], &array.words);
  }
  for (uint64_t b = 0; b < blocks; ++b) {
    uint64_t* const words = array.words.data() + header + 5 * b;
    for (int q = 0; q < 4; ++q) {
      uint64_t word = 0;
      for (int j = 0; j < 32; ++j) {
        word |= uint64_t(profiles[128 * b + 32 * q + j]) << (2 * j);
      }
      words[q + q / 2] = word;
    }
    const uint64_t* const start = &starts[4 * b];
    words[2] = start[1] << 13 | (start[3] - start[1]);
  }
  uint64_t position = starts[0];
  for (size_t i = 0; i < count; ++i) {
    const int p = profiles[i];
    const uint64_t field = RandomBits(width[p], rng);
    PutBits(position, width[p], field, &array.words);
    position += width[p];
    array.values.push_back(lexicons ? entries[p][field] : field);
  }
  const uint64_t s = lexicons ? entry_width[3] : 1;
  array.key[0] = width[3] | (s - 1) << 7 | e0 << 13;
  array.key[1] = uint64_t{1} << 63;
  for (int p = 0; p < 3; ++p) {
    array.key[1] |= uint64_t(width[p]) << (14 * p);
    if (lexicons) array.key[1] |= uint64_t(entry_width[p]) << (14 * p + 7);
  }
  if (lexicons) array.key[1] |= s << 42 | (s - 1) << 49 | (s - 1) << 55;
  return array;
}

// Runs from and to every kind of place in the array: quarter starts,
// inside quarters, and the last values, where wide loads would pass the
// words' end; then the array in windows of 256 through one cursor.
template <typename T>
void CheckRuns(const ShrunkArray::Reader& reader,
               const std::vector<uint64_t>& values) {
  const size_t count = values.size();
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t begin : {0, 1, 31, 32, 45, 64, 96, 100, 128, 161}) {
    for (size_t length : {1, 31, 32, 33, 64, 95, 96, 130, 200, 100000}) {
      if (begin < count) {
        runs.push_back({begin, std::min(length, count - begin)});
      }
    }
  }
  for (size_t length : {1, 5, 32, 33, 64, 70, 96, 150}) {
    if (length <= count) runs.push_back({count - length, length});
  }
  // Runs from the start that stop a little before the end: their last
  // whole quarters lie close to the words' end.
  for (size_t short_by = 1; short_by <= 40 && short_by < count; ++short_by) {
    runs.push_back({0, count - short_by});
  }
  std::vector<T> out(count);
  for (const std::pair<size_t, size_t>& run : runs) {
    reader.GetRange(run.first, run.second, out.data());
    for (size_t k = 0; k < run.second; ++k) {
      ASSERT_EQ(static_cast<T>(values[run.first + k]), out[k])
          << "run " << run.first << " " << run.second << " value "
          << run.first + k;
    }
  }
  ShrunkArray::Cursor cursor;
  for (size_t begin = 0; begin < count; begin += 256) {
    const size_t length = std::min<size_t>(256, count - begin);
    reader.GetRange(begin, length, out.data() + begin, &cursor);
  }
  for (size_t i = 0; i < count; ++i) {
    ASSERT_EQ(static_cast<T>(values[i]), out[i]) << "window value " << i;
  }
}

// Runs of whole quarters decode up to eight fields at once where the
// processor can; every width mix, with and without lexicons, into every
// output type, must give what single reads give.
TEST(ShrunkArrayTest, RunsDecodeEveryWidthMix) {
  struct Case {
    int width[4];
    int entry_width[4];
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, {0, 0, 0, 0}},
      {{0, 7, 25, 26}, {0, 0, 0, 0}},
      {{14, 16, 17, 32}, {0, 0, 0, 0}},
      {{8, 0, 32, 33}, {0, 0, 0, 0}},
      {{31, 32, 33, 57}, {0, 0, 0, 0}},
      {{0, 0, 57, 0}, {0, 0, 0, 0}},
      {{25, 57, 1, 16}, {0, 0, 0, 0}},
      // One width: a run's bound on its fields' bits is exact.
      {{8, 8, 8, 8}, {0, 0, 0, 0}},
      {{32, 32, 32, 32}, {0, 0, 0, 0}},
      // Decoded lexicons.
      {{9, 10, 10, 13}, {16, 16, 16, 16}},
      {{0, 1, 12, 13}, {1, 16, 7, 16}},
      {{2, 0, 5, 3}, {9, 3, 16, 1}},
      {{4, 4, 4, 4}, {16, 16, 16, 16}},
  };
  std::mt19937_64 rng(17);
  for (const Case& c : cases) {
    for (size_t count : {32, 64, 320, 461, 1000}) {
      SCOPED_TRACE(testing::Message()
                   << "widths " << c.width[0] << " " << c.width[1] << " "
                   << c.width[2] << " " << c.width[3] << " lexicons "
                   << c.entry_width[0] << " count " << count);
      const BlockArray array =
          MakeBlockArray(c.width, c.entry_width, count, &rng);
      std::string error;
      ASSERT_TRUE(ShrunkArray::IsValid(array.words.data(), array.words.size(),
                                       array.key, count, &error))
          << error;
      std::unique_ptr<uint64_t[]> words(ShrunkArray::CopyWords(array.words));
      std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
      reader->Init(words.get(), array.key, count);
      for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(array.values[i], reader->GetConst(i)) << i;
      }
      CheckRuns<uint8_t>(*reader, array.values);
      CheckRuns<uint16_t>(*reader, array.values);
      CheckRuns<uint32_t>(*reader, array.values);
      CheckRuns<uint64_t>(*reader, array.values);
    }
  }
}

// A few arrays of different layouts to damage.
struct Stored {
  std::vector<uint64_t> words;
  uint64_t key[2];
  size_t count;
};

std::vector<Stored> SampleArrays() {
  std::mt19937_64 rng(11);
  std::vector<Stored> arrays;
  for (Shape shape : {Shape::kZipf, Shape::kRareWide, Shape::kRepetitive}) {
    for (size_t count : {40, 300, 1000}) {
      Stored s;
      s.count = count;
      const std::vector<uint32_t> values =
          MakeValues<uint32_t>(shape, count, &rng);
      ShrunkArray::Build(values.data(), count, 3, s.key, &s.words);
      arrays.push_back(s);
    }
  }
  return arrays;
}

TEST(ShrunkArrayValidTest, RejectsPlainDamage) {
  std::string error;
  const std::vector<uint64_t> words = {0x3D5};
  struct Case {
    uint64_t dk0, dk1;
    uint64_t num_words, count;
    bool valid;
  };
  const Case cases[] = {
      {3, 0, 1, 4, true},
      {3, 0, 1, 21, true},                    // 63 bits
      {3, 0, 1, 22, false},                   // runs past the word
      {3, 0, 0, 1, false},                    // no words
      {65, 0, 1, 0, false},                   // main width above 64
      {0, uint64_t{100} << 42, 1, 0, false},  // sub-lexicon width above 64
      {uint64_t{65} << 13, 0, 1, 0, false},   // offset base past the words
      // A lexicon of 2^40 entries cannot fit below bit 64.
      {uint64_t{64} << 13, 40 | (uint64_t{5} << 7), 1, 0, false},
      // Block headers need three words.
      {0, uint64_t{1} << 63, 1, 1, false},
  };
  for (const Case& c : cases) {
    const uint64_t key[2] = {c.dk0, c.dk1};
    EXPECT_EQ(c.valid, ShrunkArray::IsValid(words.data(), c.num_words, key,
                                            c.count, &error))
        << c.dk0 << " " << c.dk1 << " " << c.count;
  }
  // The flat lexicon of 999 x 1000000 and a 3 is a record of 22 of its 62
  // bits; a 2-bit field could name entries below the words.
  std::vector<uint32_t> values(999, 1000000);
  values.push_back(3);
  std::vector<uint64_t> lex_words;
  uint64_t key[2];
  ShrunkArray::Build(values.data(), values.size(), 3, key, &lex_words);
  EXPECT_TRUE(ShrunkArray::IsValid(lex_words.data(), lex_words.size(), key,
                                   1000, &error))
      << error;
  key[0] += 1;  // main width 2: fields now name missing entries
  EXPECT_FALSE(ShrunkArray::IsValid(lex_words.data(), lex_words.size(), key,
                                    500, &error));
}

TEST(ShrunkArrayValidTest, TruncatedOrShortCountsFail) {
  std::string error;
  for (const Stored& s : SampleArrays()) {
    EXPECT_TRUE(ShrunkArray::IsValid(s.words.data(), s.words.size(), s.key,
                                     s.count, &error))
        << error;
    EXPECT_FALSE(ShrunkArray::IsValid(s.words.data(), s.words.size() - 1, s.key,
                                      s.count, &error));
    EXPECT_FALSE(ShrunkArray::IsValid(s.words.data(), s.words.size(), s.key,
                                      s.count + 128 * 8, &error));
  }
}

// Whatever damage IsValid lets through reads inside the words (the address
// sanitizer watches every read).
TEST(ShrunkArrayValidTest, AcceptedDamageReadsInsideTheWords) {
  std::mt19937_64 rng(13);
  int accepted = 0;
  for (const Stored& original : SampleArrays()) {
    for (int trial = 0; trial < 300; ++trial) {
      Stored s = original;
      const int flips = 1 + rng() % 3;
      for (int f = 0; f < flips; ++f) {
        const uint64_t bit = rng() % (128 + 64 * s.words.size());
        if (bit < 128) {
          s.key[bit / 64] ^= uint64_t{1} << (bit % 64);
        } else {
          s.words[(bit - 128) / 64] ^= uint64_t{1} << (bit % 64);
        }
      }
      std::string error;
      if (!ShrunkArray::IsValid(s.words.data(), s.words.size(), s.key, s.count,
                                &error)) {
        continue;
      }
      ++accepted;
      // Exactly sized heap copy, so that any read past it is caught.
      std::unique_ptr<uint64_t[]> words(ShrunkArray::CopyWords(s.words));
      std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
      reader->Init(words.get(), s.key);
      for (size_t i = 0; i < s.count; ++i) {
        reader->Get(i);
        reader->GetConst(s.count - 1 - i);
      }
      // Decoding ahead, with wide loads, stays inside the words too.
      reader->Init(words.get(), s.key, s.count);
      std::vector<uint64_t> run(s.count);
      reader->GetRange(0, s.count, run.data());
      for (size_t i = 0; i < s.count; ++i) {
        ASSERT_EQ(run[i], reader->Get(i)) << i;
      }
    }
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
