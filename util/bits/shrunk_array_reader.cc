// The two ShrunkArray readers, the check of untrusted keys and CopyWords.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/casts.h"
#include "base/logging.h"
#include "util/bits/shrunk_array.h"

namespace {

// Entry x counts the profiles held in the four 2-bit fields of byte x, the
// count of profile c in byte lane c.
struct ProfileCounts {
  uint32_t lanes[256];
  constexpr ProfileCounts() : lanes() {
    for (int x = 0; x < 256; ++x) {
      for (int field = 0; field < 4; ++field) {
        lanes[x] += uint32_t{1} << (8 * ((x >> (2 * field)) & 3));
      }
    }
  }
};

constexpr ProfileCounts kProfileCounts;

constexpr uint64_t kOffsetBits = 13;
constexpr uint64_t kSizeMask = (uint64_t{1} << kOffsetBits) - 1;

// The bits a lexicon of 2^index_width entries of entry_width bits takes.
// A profile without lexicon may have any main width, 64 included.
uint64_t LexiconBits(uint64_t entry_width, int index_width) {
  return entry_width == 0 ? 0 : entry_width << index_width;
}

// The checks of ReadBits, kept off the read path.
[[noreturn]] __attribute__((noinline, cold)) void WidthCheckFailed(int width) {
  CHECK_LE(width, 64);
  CHECK_GE(width, 1);
  __builtin_unreachable();
}

template <typename Base>
class ReaderImpl : public Base {
 public:
  ReaderImpl() = default;

  void Init(const void* data, const uint64_t* key) {
    data_ = static_cast<const unsigned char*>(data);
    uint64_t dk0, dk1;
    std::memcpy(&dk0, key, sizeof(dk0));
    std::memcpy(&dk1, reinterpret_cast<const char*>(key) + 8, sizeof(dk1));
    width_main_[0] = dk1 & 0x7F;
    width_lex_[0] = (dk1 >> 7) & 0x7F;
    width_main_[1] = (dk1 >> 14) & 0x7F;
    width_lex_[1] = (dk1 >> 21) & 0x7F;
    width_main_[2] = (dk1 >> 28) & 0x7F;
    width_lex_[2] = (dk1 >> 35) & 0x7F;
    width_main_[3] = dk0 & 0x7F;
    width_sublex_[0] = (dk1 >> 42) & 0x7F;
    width_sublex_[1] = ((dk1 >> 49) & 0x3F) + 1;
    width_sublex_[2] = ((dk1 >> 55) & 0x3F) + 1;
    width_sublex_[3] = ((dk0 >> 7) & 0x3F) + 1;
    block_mode_ = (dk1 >> 63) != 0;
    end_[0] = dk0 >> kOffsetBits;
    for (int p = 0; p < 3; ++p) {
      end_[p + 1] = end_[p] - LexiconBits(width_lex_[p], width_main_[p]);
    }
    int cumulative = 0;
    for (int s = 0; s < 4; ++s) {
      cumulative += width_sublex_[s];
      sublex_end_[s] = cumulative;
    }
    next_index_ = -1;
  }

  void InitFixedWidth(const void* data, const uint64_t* key) {
    data_ = static_cast<const unsigned char*>(data);
    uint64_t dk0;
    std::memcpy(&dk0, key, sizeof(dk0));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    CHECK_EQ((dk0 >> 7) & 0x3F, 0);
#pragma GCC diagnostic pop
    width_main_[3] = dk0 & 0x7F;
    end_[3] = dk0 >> kOffsetBits;
    width_lex_[0] = width_lex_[1] = width_lex_[2] = 0;
    width_sublex_[0] = 0;
    block_mode_ = false;
  }

  uint64_t GetConst(uint64_t index) const {
    int profile;
    uint64_t position, profile_word;
    Locate(index, &profile, &position, &profile_word);
    return Decode(profile, position);
  }

  uint64_t Get(uint64_t index) {
    if (!block_mode_) return GetConst(index);
    int profile;
    uint64_t position;
    if (static_cast<int64_t>(index) == next_index_) {
      if (index % 32 == 0) {
        // The offset word sits between the profile words of quarters 1
        // and 2.
        profile_word_ += (index % 128 == 64) ? 2 : 1;
        profiles_left_ = Word(profile_word_);
      } else {
        profiles_left_ >>= 2;
      }
      profile = profiles_left_ & 3;
      position = next_position_;
    } else {
      Locate(index, &profile, &position, &profile_word_);
      profiles_left_ = Word(profile_word_) >> (2 * (index % 32));
    }
    next_index_ = static_cast<int64_t>(index) + 1;
    next_position_ = position + width_main_[profile];
    return Decode(profile, position);
  }

  // The checks of ShrunkArray::IsValid that need the unpacked key. The key's
  // widths and lexicon ends have been checked before Init.
  bool CheckExtents(uint64_t num_words, uint64_t num_values,
                    std::string* error) const;

 private:
  uint64_t Word(uint64_t i) const {
    uint64_t word;
    std::memcpy(&word, data_ + 8 * i, sizeof(word));
    if (std::is_same<Base, ShrunkArray::UnalignedLittleEndianReader>::value &&
        __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
      word = __builtin_bswap64(word);
    }
    return word;
  }

  uint64_t ReadBits(uint64_t position, int width) const {
    if (width > 64 || width < 1) WidthCheckFailed(width);
    const uint64_t first = position / 64;
    const uint64_t last = (position + width - 1) / 64;
    const int shift = position % 64;
    const uint64_t low = Word(first) >> shift;
    const uint64_t high = Word(last) << ((64 - shift) % 64);
    const uint64_t mask =
        width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
    return (low | high) & mask;
  }

  // Profile and field position of value index, and in block mode the word
  // index of its profile word.
  void Locate(uint64_t index, int* profile, uint64_t* position,
              uint64_t* profile_word) const {
    if (!block_mode_) {
      *profile = 3;
      *position = end_[3] + index * width_main_[3];
      return;
    }
    const uint64_t header = end_[0] / 64 + 5 * (index / 128);
    const int quarter = (index % 128) / 32;
    const int half = quarter / 2;
    const int j = index % 32;
    *profile_word = header + quarter + half;
    const uint64_t profiles = Word(*profile_word);
    const uint64_t offset_word = Word(header + 2);
    *profile = (profiles >> (2 * j)) & 3;
    uint64_t base = offset_word >> kOffsetBits;
    if (half == 1) base += offset_word & kSizeMask;
    // Even quarters end at base and are counted from value j to their end;
    // odd quarters start at base and are counted up to value j. Masked-out
    // fields count as profile 0.
    uint64_t lanes;
    if (quarter % 2 == 0) {
      lanes = CountLanes(profiles >> (2 * j) << (2 * j)) - j;
    } else {
      lanes = CountLanes(profiles & ((uint64_t{1} << (2 * j)) - 1)) - (32 - j);
    }
    uint64_t bits = 0;
    for (int p = 0; p < 4; ++p) {
      bits += ((lanes >> (8 * p)) & 0xFF) * width_main_[p];
    }
    *position = quarter % 2 == 0 ? base - bits : base + bits;
  }

  static uint64_t CountLanes(uint64_t profiles) {
    uint64_t lanes = 0;
    for (int byte = 0; byte < 8; ++byte) {
      lanes += kProfileCounts.lanes[(profiles >> (8 * byte)) & 0xFF];
    }
    return lanes;
  }

  uint64_t Decode(int profile, uint64_t position) const {
    const int width = width_main_[profile];
    const uint64_t field = width == 0 ? 0 : ReadBits(position, width);
    if (profile < 3) {
      const int entry_width = width_lex_[profile];
      if (entry_width == 0) return field;
      return ReadBits(end_[profile] - (field + 1) * entry_width, entry_width);
    }
    if (width_sublex_[0] == 0) return field;
    return ReadBits(LastLexiconEntry(field), width_sublex_[field % 4]);
  }

  uint64_t LastLexiconEntry(uint64_t field) const {
    return end_[3] - (field >> 2) * sublex_end_[3] - sublex_end_[field % 4];
  }

  const unsigned char* data_ = nullptr;
  int width_main_[4] = {0, 0, 0, 0};
  int width_lex_[3] = {0, 0, 0};
  // S0..S3; S0 is 0 when profile 3 has no lexicon.
  int width_sublex_[4] = {0, 1, 1, 1};
  bool block_mode_ = false;
  uint64_t end_[4] = {0, 0, 0, 0};
  // C0..C3: S0, S0 + S1, ...
  int sublex_end_[4] = {0, 0, 0, 0};
  // Sequential cache of Get.
  uint64_t profile_word_ = 0;
  uint64_t profiles_left_ = 0;
  uint64_t next_position_ = 0;
  int64_t next_index_ = -1;
};

template <typename Base>
bool ReaderImpl<Base>::CheckExtents(uint64_t num_words, uint64_t num_values,
                                    std::string* error) const {
  if (num_values == 0) return true;
  const uint64_t total_bits = num_words * 64;
  // Largest stored field of profile 3 that a read can meet.
  uint64_t max_field = width_main_[3] == 0 ? 0
                       : width_main_[3] == 64
                           ? ~uint64_t{0}
                           : (uint64_t{1} << width_main_[3]) - 1;
  if (!block_mode_) {
    if (width_main_[3] > 0 &&
        num_values > (total_bits - end_[3]) / width_main_[3]) {
      *error = "values run past the words";
      return false;
    }
  } else {
    const uint64_t blocks = (num_values - 1) / 128 + 1;
    const int last_quarter = ((num_values - 1) % 128) / 32;
    const uint64_t last_header_word =
        end_[0] / 64 + 5 * (blocks - 1) +
        std::max(2, last_quarter + last_quarter / 2);
    if (last_header_word >= num_words) {
      *error = "block headers run past the words";
      return false;
    }
    // Get reads on from one quarter to the next without looking at the
    // offset words, so they must describe one contiguous stream. Padding
    // after the last value counts in the offsets but is never written.
    uint64_t position = 0;
    for (uint64_t b = 0; b < blocks; ++b) {
      const uint64_t header = end_[0] / 64 + 5 * b;
      const uint64_t offset_word = Word(header + 2);
      const uint64_t offset = offset_word >> kOffsetBits;
      const uint64_t size = offset_word & kSizeMask;
      const bool last = b + 1 == blocks;
      const int quarters = last ? last_quarter + 1 : 4;
      const int last_count = last ? (num_values - 1) % 32 + 1 : 32;
      // Bits of all 32 fields of each quarter, and of those before the end.
      uint64_t bits[4] = {0, 0, 0, 0};
      uint64_t bits_used = 0;
      for (int q = 0; q < quarters; ++q) {
        const uint64_t profiles = Word(header + q + q / 2);
        for (int j = 0; j < 32; ++j) {
          bits[q] += width_main_[(profiles >> (2 * j)) & 3];
          if (q == quarters - 1 && j + 1 == last_count) bits_used = bits[q];
        }
      }
      const uint64_t start[4] = {offset - bits[0], offset,
                                 offset + size - bits[2], offset + size};
      const bool starts_right =
          b == 0 ? bits[0] <= offset : start[0] == position;
      const bool sizes_right = quarters < 3 || size == bits[1] + bits[2];
      position = start[quarters - 1] + (last ? bits_used : bits[3]);
      if (!starts_right || !sizes_right || position > total_bits) {
        *error = "block offsets do not match the value stream";
        return false;
      }
    }
  }
  if (width_sublex_[0] == 0) return true;
  // Profile 3's entries lie lower the higher the field; the lowest record
  // may be incomplete, so check the fields the values really hold when the
  // largest possible one would point below the words.
  auto reaches = [this](uint64_t field) {
    return static_cast<unsigned __int128>(field >> 2) * sublex_end_[3] +
               sublex_end_[field % 4] <=
           end_[3];
  };
  if (reaches(max_field)) return true;
  if (width_main_[3] == 0) {
    *error = "a value names a lexicon entry before the words";
    return false;
  }
  max_field = 0;
  bool any = false;
  for (uint64_t i = 0; i < num_values; ++i) {
    int profile;
    uint64_t position, profile_word;
    Locate(i, &profile, &position, &profile_word);
    if (profile != 3) continue;
    const uint64_t field = ReadBits(position, width_main_[3]);
    if (!any || field > max_field) max_field = field;
    any = true;
  }
  if (any && !reaches(max_field)) {
    *error = "a value names a lexicon entry before the words";
    return false;
  }
  return true;
}

}  // namespace

ShrunkArray::Reader::~Reader() {}

void ShrunkArray::Reader::Init(const void* data, const uint64_t* key) {
  down_cast<ReaderImpl<Reader>*>(this)->Init(data, key);
}

void ShrunkArray::Reader::InitFixedWidth(const void* data,
                                         const uint64_t* key) {
  down_cast<ReaderImpl<Reader>*>(this)->InitFixedWidth(data, key);
}

uint64_t ShrunkArray::Reader::Get(size_t index) {
  return down_cast<ReaderImpl<Reader>*>(this)->Get(index);
}

uint64_t ShrunkArray::Reader::GetConst(size_t index) const {
  return down_cast<const ReaderImpl<Reader>*>(this)->GetConst(index);
}

ShrunkArray::UnalignedLittleEndianReader::~UnalignedLittleEndianReader() {}

void ShrunkArray::UnalignedLittleEndianReader::Init(const void* data,
                                                    const uint64_t* key) {
  down_cast<ReaderImpl<UnalignedLittleEndianReader>*>(this)->Init(data, key);
}

void ShrunkArray::UnalignedLittleEndianReader::InitFixedWidth(
    const void* data, const uint64_t* key) {
  down_cast<ReaderImpl<UnalignedLittleEndianReader>*>(this)->InitFixedWidth(
      data, key);
}

uint64_t ShrunkArray::UnalignedLittleEndianReader::Get(size_t index) {
  return down_cast<ReaderImpl<UnalignedLittleEndianReader>*>(this)->Get(index);
}

uint64_t ShrunkArray::UnalignedLittleEndianReader::GetConst(
    size_t index) const {
  return down_cast<const ReaderImpl<UnalignedLittleEndianReader>*>(this)
      ->GetConst(index);
}

ShrunkArray::Reader* ShrunkArray::NewReader() { return new ReaderImpl<Reader>; }

ShrunkArray::UnalignedLittleEndianReader*
ShrunkArray::NewUnalignedLittleEndianReader() {
  return new ReaderImpl<UnalignedLittleEndianReader>;
}

uint64_t* ShrunkArray::CopyWords(const std::vector<uint64_t>& words) {
  uint64_t* copy = new uint64_t[words.size()];
  if (!words.empty()) {
    std::memcpy(copy, words.data(), words.size() * sizeof(uint64_t));
  }
  return copy;
}

bool ShrunkArray::IsValid(const void* data, uint64_t num_words,
                          const uint64_t* key, uint64_t num_values,
                          std::string* error) {
  // Offsets are 51-bit bit positions, so no valid array has more words.
  if (num_words > (uint64_t{1} << 45)) {
    *error = "too many words";
    return false;
  }
  uint64_t dk0, dk1;
  std::memcpy(&dk0, key, sizeof(dk0));
  std::memcpy(&dk1, reinterpret_cast<const char*>(key) + 8, sizeof(dk1));
  const int width_main[4] = {
      static_cast<int>(dk1 & 0x7F), static_cast<int>((dk1 >> 14) & 0x7F),
      static_cast<int>((dk1 >> 28) & 0x7F), static_cast<int>(dk0 & 0x7F)};
  const int width_lex[4] = {static_cast<int>((dk1 >> 7) & 0x7F),
                            static_cast<int>((dk1 >> 21) & 0x7F),
                            static_cast<int>((dk1 >> 35) & 0x7F),
                            static_cast<int>((dk1 >> 42) & 0x7F)};
  for (int p = 0; p < 4; ++p) {
    if (width_main[p] > 64 || width_lex[p] > 64) {
      *error = "a width above 64 bits";
      return false;
    }
  }
  uint64_t end = dk0 >> kOffsetBits;
  if (end > num_words * 64) {
    *error = "the offset base lies past the words";
    return false;
  }
  for (int p = 0; p < 3; ++p) {
    if (width_lex[p] == 0) continue;
    if (width_main[p] > 51 || LexiconBits(width_lex[p], width_main[p]) > end) {
      *error = "a lexicon starts before the words";
      return false;
    }
    end -= LexiconBits(width_lex[p], width_main[p]);
  }
  ReaderImpl<Reader> reader;
  reader.Init(data, key);
  return reader.CheckExtents(num_words, num_values, error);
}
