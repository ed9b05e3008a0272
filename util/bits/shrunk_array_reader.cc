// The two ShrunkArray readers, the check of untrusted keys and CopyWords.

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/logging.h"
#include "util/bits/shrunk_array.h"

namespace {

constexpr uint64_t kOffsetBits = 13;

// The bits a lexicon of 2^index_width entries of entry_width bits takes.
// A profile without lexicon may have any main width, 64 included.
uint64_t LexiconBits(uint64_t entry_width, int index_width) {
  return entry_width == 0 ? 0 : entry_width << index_width;
}

// The low `width` bits (0 to 64) set.
uint64_t Mask(int width) {
  return width == 0 ? 0 : ~uint64_t{0} >> (64 - width);
}

#if defined(__x86_64__)

// Whether runs decode whole quarters with AVX2. It is false until set,
// so that reads made by other static initialisers decode as without.
const bool kQuartersAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// What the AVX2 decoding reads of a reader: the words, the main width of
// each profile and the widest, the main widths of the four profiles in each
// byte of a profile word added up, and with decoded lexicons the table of
// entries and where each profile's entries start in it.
struct QuarterCodes {
  const unsigned char* data;
  const uint64_t* width;
  uint64_t width_max;
  const uint16_t* byte_bits;
  const uint16_t* decoded;
  const uint64_t* decoded_base;
};

// How the AVX2 decoding takes fields of at most 32 bits. The four of each
// half of a group lie in the 16 bytes from the first one's byte (it starts
// 0 to 7 bits into it, the last by byte 12), and a shuffle brings the 4
// bytes from each field's first byte into its lane. kOne: those hold every
// bit that the output keeps (fields of at most 25 bits, or at most 16 bits
// kept). kTwo: the 4 bytes after them, shuffled alike from 16 bytes loaded
// 4 bytes on, give the bits up to 32.
enum class FieldLoad { kOne, kTwo };

// v's lanes added up from lane 0 to each lane.
__attribute__((target("avx2"))) inline __m256i LaneSums(__m256i v) {
  v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
  v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
  // The sum of the low half, added to every lane of the high half.
  const __m256i low_sum = _mm256_shuffle_epi32(v, 0xFF);
  return _mm256_add_epi32(v,
                          _mm256_permute2x128_si256(low_sum, low_sum, 0x08));
}

// A table of four entries (each below 2^32) in lanes 0-3 and again in
// 4-7, to be looked up with a lane permutation.
__attribute__((target("avx2"))) inline __m256i ProfileTable(
    const uint64_t* table) {
  const __m256i entries =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table));
  return _mm256_permutevar8x32_epi32(entries,
                                     _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
}

// The 16 bytes at low into the low half, those at high into the high half.
__attribute__((target("avx2"))) inline __m256i LoadHalves(
    const unsigned char* low, const unsigned char* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Stores a quarter's values, values[g] holding values 8g .. 8g + 7, each
// at most T's maximum.
template <typename T>
__attribute__((target("avx2"))) inline void StoreQuarter(const __m256i* values,
                                                       T* out) {
  __m256i* const to = reinterpret_cast<__m256i*>(out);
  if constexpr (sizeof(T) == 1) {
    // Packing keeps to each half: the 32-bit lanes of the bytes hold
    // values 0-3 of groups 0 to 3, then values 4-7 of groups 0 to 3.
    const __m256i packed =
        _mm256_packus_epi16(_mm256_packus_epi32(values[0], values[1]),
                            _mm256_packus_epi32(values[2], values[3]));
    _mm256_storeu_si256(
        to, _mm256_permutevar8x32_epi32(
                packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
  } else if constexpr (sizeof(T) == 2) {
    for (int g = 0; g < 4; g += 2) {
      const __m256i packed = _mm256_packus_epi32(values[g], values[g + 1]);
      _mm256_storeu_si256(to + g / 2, _mm256_permute4x64_epi64(packed, 0xD8));
    }
  } else if constexpr (sizeof(T) == 4) {
    for (int g = 0; g < 4; ++g) _mm256_storeu_si256(to + g, values[g]);
  } else {
    for (int g = 0; g < 4; ++g) {
      _mm256_storeu_si256(
          to + 2 * g,
          _mm256_cvtepu32_epi64(_mm256_castsi256_si128(values[g])));
      _mm256_storeu_si256(
          to + 2 * g + 1,
          _mm256_cvtepu32_epi64(_mm256_extracti128_si256(values[g], 1)));
    }
  }
}

// Decodes `quarters` whole quarters of a run whose fields have at most 32
// bits and leave the 20 bytes from each one's first byte inside the
// words. The first quarter has its profile word at word
// *profile_word, is quarter *quarter of its block, and has its first field
// at `position`; the values go to out[0 .. 32 * quarters). Leaves
// *profile_word and *quarter at the last quarter's; returns the position
// after it. The values are the fields, or with kDecoded their entries in
// the decoded table.
//
// A quarter's 32 fields go in four groups of eight 32-bit lanes: each
// lane's width is looked up by its profile and the widths are summed into
// bit positions. Each half of a group is loaded whole and byte shuffles
// put each field's bytes in its lane: gathers cost several times as much.
// Decoded entries are gathered, as they lie anywhere in the table.
template <bool kDecoded, FieldLoad kLoad, typename T>
__attribute__((target("avx2"))) uint64_t DecodeQuartersAvx2(
    const QuarterCodes& codes, uint64_t quarters, uint64_t* profile_word,
    uint64_t* quarter, uint64_t position, T* out) {
  const __m256i three = _mm256_set1_epi32(3);
  const __m256i seven = _mm256_set1_epi32(7);
  const __m256i thirty_two = _mm256_set1_epi32(32);
  const __m256i widths = ProfileTable(codes.width);
  // Fields become values, which keep to T, or name entries. A width of 0
  // shifts by 32, which gives 0.
  __m256i field_masks = _mm256_srlv_epi32(_mm256_set1_epi32(-1),
                                          _mm256_sub_epi32(thirty_two, widths));
  if constexpr (!kDecoded && sizeof(T) < 4) {
    field_masks = _mm256_and_si256(field_masks,
                                   _mm256_set1_epi32(static_cast<T>(-1)));
  }
  const __m256i bases =
      kDecoded ? ProfileTable(codes.decoded_base) : _mm256_setzero_si256();
  const int* const decoded = reinterpret_cast<const int*>(codes.decoded);
  const __m256i entry_mask = _mm256_set1_epi32(sizeof(T) == 1 ? 0xFF : 0xFFFF);
  // Where the profiles of each lane of groups 0 and 2, and 1 and 3, lie in
  // their half of the profile word.
  const __m256i low_shifts = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const __m256i high_shifts =
      _mm256_setr_epi32(16, 18, 20, 22, 24, 26, 28, 30);
  // A lane's byte offset, in each of its bytes, plus 0 to 3: the shuffle
  // that takes the 4 bytes from there.
  const __m256i spread = _mm256_setr_epi8(
      0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4,
      4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m256i byte_steps = _mm256_setr_epi8(
      0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3,
      0, 1, 2, 3, 0, 1, 2, 3);
  const unsigned char* const data = codes.data;
  const uint16_t* const byte_bits = codes.byte_bits;
  // In locals, which the stores cannot change.
  uint64_t word = *profile_word;
  uint64_t quarter_now = *quarter;
  for (uint64_t q = 0;;) {
    uint64_t profiles;
    std::memcpy(&profiles, data + 8 * word, sizeof(profiles));
    const __m256i halves[2] = {
        _mm256_set1_epi32(static_cast<int>(profiles & 0xFFFFFFFF)),
        _mm256_set1_epi32(static_cast<int>(profiles >> 32))};
    // Bit positions in the lanes count from the byte of the quarter's first
    // field; those of the halves' first fields are counted apart, in
    // scalars, for their loads.
    const __m256i first_bit =
        _mm256_set1_epi32(static_cast<int>(position % 8));
    __m256i before = _mm256_setzero_si256();
    uint64_t half_start = position;
    __m256i values[4];
    // Unrolled, so that the groups stay in registers.
#if defined(__clang__)
#pragma clang loop unroll(full)
#else
#pragma GCC unroll 4
#endif
    for (int g = 0; g < 4; ++g) {
      const uint64_t low_start = half_start;
      const uint64_t high_start =
          low_start + byte_bits[(profiles >> (16 * g)) & 0xFF];
      half_start = high_start + byte_bits[(profiles >> (16 * g + 8)) & 0xFF];
      const __m256i profile = _mm256_and_si256(
          _mm256_srlv_epi32(halves[g / 2], g % 2 ? high_shifts : low_shifts),
          three);
      const __m256i width = _mm256_permutevar8x32_epi32(widths, profile);
      const __m256i sums = LaneSums(width);
      const __m256i starts = _mm256_add_epi32(
          _mm256_sub_epi32(sums, width), _mm256_add_epi32(before, first_bit));
      before = _mm256_add_epi32(before,
                                _mm256_permutevar8x32_epi32(sums, seven));
      // Byte offsets from each half's first field.
      const __m256i offsets = _mm256_srli_epi32(starts, 3);
      const __m256i control = _mm256_add_epi8(
          _mm256_shuffle_epi8(
              _mm256_sub_epi32(offsets, _mm256_shuffle_epi32(offsets, 0)),
              spread),
          byte_steps);
      const __m256i shifts = _mm256_and_si256(starts, seven);
      const unsigned char* const low = data + low_start / 8;
      const unsigned char* const high = data + high_start / 8;
      __m256i field = _mm256_srlv_epi32(
          _mm256_shuffle_epi8(LoadHalves(low, high), control), shifts);
      if (kLoad == FieldLoad::kTwo) {
        const __m256i next =
            _mm256_shuffle_epi8(LoadHalves(low + 4, high + 4), control);
        field = _mm256_or_si256(
            field,
            _mm256_sllv_epi32(next, _mm256_sub_epi32(thirty_two, shifts)));
      }
      field = _mm256_and_si256(
          field, _mm256_permutevar8x32_epi32(field_masks, profile));
      if (kDecoded) {
        // 2-byte entries read as 4 bytes: the table has an entry more.
        const __m256i entries = _mm256_i32gather_epi32(
            decoded,
            _mm256_add_epi32(field,
                             _mm256_permutevar8x32_epi32(bases, profile)),
            2);
        field = _mm256_and_si256(entries, entry_mask);
      }
      values[g] = field;
    }
    StoreQuarter(values, out + 32 * q);
    position = half_start;
    if (++q == quarters) break;
    // The offset word sits between the profile words of quarters 1 and 2.
    word += quarter_now == 1 ? 2 : 1;
    quarter_now = (quarter_now + 1) % 4;
  }
  *profile_word = word;
  *quarter = quarter_now;
  return position;
}

// DecodeQuartersAvx2 with the fewest loads that give T's bits.
template <bool kDecoded, typename T>
uint64_t DecodeQuarters(const QuarterCodes& codes, uint64_t quarters,
                        uint64_t* profile_word, uint64_t* quarter,
                        uint64_t position, T* out) {
  if (kDecoded || sizeof(T) <= 2 || codes.width_max <= 25) {
    return DecodeQuartersAvx2<kDecoded, FieldLoad::kOne>(
        codes, quarters, profile_word, quarter, position, out);
  }
  return DecodeQuartersAvx2<false, FieldLoad::kTwo>(
      codes, quarters, profile_word, quarter, position, out);
}

#endif  // defined(__x86_64__)

}  // namespace

namespace shrunk_array_internal {

// The width check of the reads, made once by Init and reported here.
[[noreturn]] __attribute__((noinline, cold)) void WidthCheckFailed(int width) {
  CHECK_LE(width, 64);
  CHECK_GE(width, 1);
  __builtin_unreachable();
}

template <bool kSwapWords>
void ReaderBase<kSwapWords>::Init(const void* data, const uint64_t* key,
                                  uint64_t num_values) {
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
  mode_ = (dk1 >> 63) != 0 ? kBlock : kFlat;
  end_[0] = dk0 >> kOffsetBits;
  for (int p = 0; p < 3; ++p) {
    end_[p + 1] = end_[p] - LexiconBits(width_lex_[p], width_main_[p]);
  }
  int cumulative = 0;
  for (int s = 0; s < 4; ++s) {
    cumulative += width_sublex_[s];
    sublex_end_[s] = cumulative;
  }
  if (mode_ == kBlock) {
    for (int x = 0; x < 256; ++x) {
      int bits = 0;
      for (int field = 0; field < 4; ++field) {
        bits += width_main_[(x >> (2 * field)) & 3];
      }
      byte_bits_[x] = static_cast<uint16_t>(bits);
    }
  }
  // Reads need no width check of their own: a key with a field wider than
  // a word sends every read to the failure.
  bad_width_ = 0;
  for (int width : {width_main_[0], width_main_[1], width_main_[2],
                    width_main_[3], width_lex_[0], width_lex_[1],
                    width_lex_[2], width_sublex_[0]}) {
    if (width > 64 && bad_width_ == 0) bad_width_ = width;
  }
  if (bad_width_ != 0) mode_ = kBadWidth;
  num_values_ = num_values;
  SetCodes();
  const int with_lexicon = (width_lex_[0] != 0) + (width_lex_[1] != 0) +
                           (width_lex_[2] != 0) + (width_sublex_[0] != 0);
  lexicons_ = with_lexicon == 0   ? kNoLexicons
              : with_lexicon == 4 ? kAllLexicons
                                  : kSomeLexicons;
  narrow_bits_ = 0;
  decoded_.clear();
  width_max_ = *std::max_element(width_main_, width_main_ + 4);
  int widest = width_max_;
  for (int p = 0; p < 3; ++p) widest = std::max(widest, width_lex_[p]);
  for (int r = 0; r < 4; ++r) widest = std::max(widest, width_sublex_[r]);
  if (mode_ != kBadWidth && num_values > 0 && widest <= 57) {
    int profile = 3;
    uint64_t position = end_[3] + (num_values - 1) * width_main_[3];
    uint64_t profile_word;
    if (mode_ == kBlock) {
      Locate(num_values - 1, &profile, &position, &profile_word);
    }
    narrow_bits_ = (position + width_main_[profile] + 63) / 64 * 64;
    DecodeLexicons();
  }
  cursor_.Reset();
}

template <bool kSwapWords>
void ReaderBase<kSwapWords>::DecodeLexicons() {
  // Flat mode: profile 3 alone, with its lexicon.
  const bool flat = mode_ == kFlat && width_sublex_[0] != 0;
  if (!flat && (mode_ != kBlock || lexicons_ != kAllLexicons)) return;
  uint64_t total = 0;
  for (int p = flat ? 3 : 0; p < 4; ++p) {
    const int entry_width = p < 3 ? width_lex_[p] : width_sublex_[0];
    if (width_main_[p] > 14 || entry_width > 16) return;
    if (p == 3 && (width_sublex_[1] > 16 || width_sublex_[2] > 16 ||
                   width_sublex_[3] > 16)) {
      return;
    }
    decoded_base_[p] = total;
    total += uint64_t{1} << width_main_[p];
  }
  if (total > kMaxDecodedEntries) return;
  // One entry more than the fields name: the AVX2 decoding reads each
  // 2-byte entry as 4 bytes.
  decoded_.assign(total + 1, 0);
  for (int p = 0; p < 3 && !flat; ++p) {
    for (uint64_t field = 0; field < (uint64_t{1} << width_main_[p]);
         ++field) {
      decoded_[decoded_base_[p] + field] = static_cast<uint16_t>(
          ReadBits(end_[p] - (field + 1) * width_lex_[p], width_lex_[p]));
    }
  }
  // Profile 3's lowest record may be incomplete, or lie partly before the
  // words: only the fields whose entry lies inside them are decoded (the
  // values name no others).
  for (uint64_t field = 0; field < (uint64_t{1} << width_main_[3]);
       ++field) {
    const uint64_t below = (field >> 2) * sublex_end_[3] + sublex_end_[field % 4];
    if (below > end_[3]) break;
    decoded_[decoded_base_[3] + field] = static_cast<uint16_t>(
        ReadBits(end_[3] - below, width_sublex_[field % 4]));
  }
  if (!flat) lexicons_ = kDecodedLexicons;
}

template <bool kSwapWords>
void ReaderBase<kSwapWords>::SetCodes() {
  if (mode_ == kBadWidth) return;
  Codes& codes = codes_;
  for (int p = 0; p < 4; ++p) {
    const int width = width_main_[p];
    const bool lexicon = p < 3 ? width_lex_[p] != 0 : width_sublex_[0] != 0;
    codes.mask[p] = Mask(width);
    codes.width[p] = width;
    codes.rest[p] = p < 3 || !lexicon ? 0 : 3;
    codes.stride4[p] =
        !lexicon ? 0 : p < 3 ? 4 * width_lex_[p] : sublex_end_[3];
    codes.keep[p] = lexicon ? 0 : ~uint64_t{0};
    codes.position_mask[p] = width == 0 ? 0 : ~uint64_t{0};
    codes.width_m1[p] = width == 0 ? 0 : width - 1;
    for (int r = 0; r < 4; ++r) {
      // Without a lexicon: an empty entry at the start of the block
      // headers, a word that exists.
      int entry_width = 0;
      uint64_t base = end_[0];
      if (lexicon && p < 3 && r == 0) {
        entry_width = width_lex_[p];
        base = end_[p] - entry_width;
      } else if (lexicon && p == 3) {
        entry_width = width_sublex_[r];
        base = end_[3] - sublex_end_[r];
      }
      codes.entry_base[4 * p + r] = base;
      codes.entry_mask[4 * p + r] = Mask(entry_width);
      codes.entry_width_m1[4 * p + r] = entry_width == 0 ? 0 : entry_width - 1;
    }
  }
}

template <bool kSwapWords>
void ReaderBase<kSwapWords>::InitFixedWidth(const void* data,
                                            const uint64_t* key) {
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
  mode_ = kFlat;
  bad_width_ = 0;
  if (width_main_[3] > 64) {
    bad_width_ = width_main_[3];
    mode_ = kBadWidth;
  }
  num_values_ = 0;
  // Nothing of an array read before may stay: its table of decoded entries
  // or the end of its words would mislead the reads of this one.
  narrow_bits_ = 0;
  lexicons_ = kNoLexicons;
  decoded_.clear();
  SetCodes();
  cursor_.Reset();
}

template <bool kSwapWords>
uint64_t ReaderBase<kSwapWords>::GetBlock(uint64_t index) const {
  if (mode_ != kBlock) WidthCheckFailed(bad_width_);
  int profile;
  uint64_t position, profile_word;
  Locate(index, &profile, &position, &profile_word);
  if (lexicons_ == kSomeLexicons || lexicons_ == kAllLexicons) {
    return DecodeCoded(profile, position);
  }
  // Without lexicons the field is the value; with decoded entries the
  // value is one load away.
  const uint64_t field =
      ReadMasked(position & codes_.position_mask[profile],
                 codes_.width_m1[profile], codes_.mask[profile]);
  return lexicons_ == kNoLexicons ? field
                                  : decoded_[decoded_base_[profile] + field];
}

template <bool kSwapWords>
void ReaderBase<kSwapWords>::Fill(uint64_t index, uint64_t wanted,
                                  Cursor* cursor) const {
  if (mode_ == kBadWidth) WidthCheckFailed(bad_width_);
  // A read at or a little past where the cursor stopped goes on from
  // there, decoding ahead when the number of values is known (never past
  // the last value); any other read decodes what was asked for.
  const uint64_t next = static_cast<uint64_t>(cursor->next_index);
  const bool known = index < num_values_;
  const bool continues = cursor->next_index >= 0 && index >= next &&
                         index - next < Cursor::kValues &&
                         (index == next || known);
  const uint64_t start = continues ? next : index;
  uint64_t count =
      continues && known
          ? std::min<uint64_t>(Cursor::kValues, num_values_ - start)
          : std::min<uint64_t>(std::max<uint64_t>(wanted, 1), Cursor::kValues);
  Decode(start, count, continues, cursor->values, cursor);
  cursor->begin = start;
  cursor->count = count;
}

template <bool kSwapWords>
template <typename T>
void ReaderBase<kSwapWords>::DecodeRun(uint64_t index, uint64_t count,
                                       T* out, Cursor* cursor) const {
  if (mode_ == kBadWidth) WidthCheckFailed(bad_width_);
  const bool continues = cursor->next_index >= 0 &&
                         index == static_cast<uint64_t>(cursor->next_index);
  Decode(index, count, continues, out, cursor);
  cursor->count = 0;
}

template <bool kSwapWords>
template <typename T>
void ReaderBase<kSwapWords>::Decode(uint64_t start, uint64_t count,
                                    bool continues, T* out,
                                    Cursor* cursor) const {
  cursor->next_index = static_cast<int64_t>(start + count);
  if (mode_ == kFlat) {
    FillFlat(start, count, out);
    return;
  }
  if (!continues) {
    int profile;
    Locate(start, &profile, &cursor->next_position, &cursor->profile_word);
    cursor->profiles_left = Word(cursor->profile_word) >> (2 * (start % 32));
  } else if (start % 32 == 0) {
    // The offset word sits between the profile words of quarters 1 and 2.
    cursor->profile_word += (start % 128 == 64) ? 2 : 1;
    cursor->profiles_left = Word(cursor->profile_word);
  }
  // Narrow loads when the run's fields all lie 64 bits before the end.
  if (start + count <= num_values_ &&
      cursor->next_position + count * width_max_ + 64 <= narrow_bits_) {
    switch (lexicons_) {
      case kNoLexicons:
        FillBlock<true, kNoLexicons>(start, count, out, cursor);
        break;
      case kSomeLexicons:
        FillBlock<true, kSomeLexicons>(start, count, out, cursor);
        break;
      case kAllLexicons:
        FillBlock<true, kAllLexicons>(start, count, out, cursor);
        break;
      case kDecodedLexicons:
        FillBlock<true, kDecodedLexicons>(start, count, out, cursor);
        break;
    }
  } else {
    FillBlock<false, kSomeLexicons>(start, count, out, cursor);
  }
}

template <bool kSwapWords>
template <typename T>
void ReaderBase<kSwapWords>::FillFlat(uint64_t index, uint64_t count,
                                      T* __restrict out) const {
  const uint64_t width = width_main_[3];
  uint64_t position = end_[3] + index * width;
  if (!decoded_.empty()) {
    const Codes& codes = codes_;
    const uint16_t* const decoded = decoded_.data();
    for (uint64_t k = 0; k < count; ++k, position += width) {
      out[k] = static_cast<T>(decoded[ReadMasked(
          position & codes.position_mask[3], codes.width_m1[3], codes.mask[3])]);
    }
  } else if (width_sublex_[0] != 0) {
    const Codes& codes = codes_;
    for (uint64_t k = 0; k < count; ++k, position += width) {
      const uint64_t field = ReadMasked(position & codes.position_mask[3],
                                        codes.width_m1[3], codes.mask[3]);
      const uint64_t e = 12 + (field & 3);
      out[k] = static_cast<T>(ReadMasked(
          codes.entry_base[e] - (((field & ~uint64_t{3}) * codes.stride4[3]) >> 2),
          codes.entry_width_m1[e], codes.entry_mask[e]));
    }
  } else if (width == 0) {
    for (uint64_t k = 0; k < count; ++k) out[k] = 0;
  } else if (width == 8 * sizeof(T) && position % 8 == 0 &&
             (kSwapWords || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)) {
    // Fields as wide as T, starting on a byte: the bytes are the values.
    std::memcpy(out, data_ + position / 8, count * sizeof(T));
  } else if (position + count * width + 64 <= narrow_bits_) {
    const uint64_t mask = codes_.mask[3];
    for (uint64_t k = 0; k < count; ++k, position += width) {
      out[k] = static_cast<T>(ReadNarrow(position, mask));
    }
  } else {
    // One word load per word: a field's words are read when the field
    // needs them, so no word after the last field's is touched.
    const uint64_t mask = Mask(width);
    uint64_t word_index = position / 64;
    uint64_t shift = position % 64;
    uint64_t word = Word(word_index);
    for (uint64_t k = 0; k < count; ++k) {
      if (shift == 64) {
        word = Word(++word_index);
        shift = 0;
      }
      uint64_t value = word >> shift;
      if (shift + width > 64) {
        word = Word(++word_index);
        value |= word << (64 - shift);
        shift += width - 64;
      } else {
        shift += width;
      }
      out[k] = static_cast<T>(value & mask);
    }
  }
}

template <bool kSwapWords>
template <bool kNarrow, typename ReaderBase<kSwapWords>::LexiconUse kLexicons,
          typename T>
inline __attribute__((always_inline)) uint64_t
ReaderBase<kSwapWords>::DecodeSegment(uint64_t* profiles, uint64_t position,
                                      T* __restrict out, T* end) const {
  const Codes& codes = codes_;
  const uint16_t* const decoded = decoded_.data();
  const uint64_t* const decoded_base = decoded_base_;
  uint64_t left = *profiles;
#if defined(__clang__)
#pragma clang loop unroll_count(2)
#else
#pragma GCC unroll 2
#endif
  for (; out != end; ++out) {
    const uint64_t profile = left & 3;
    left >>= 2;
    uint64_t field;
    if (kNarrow) {
      field = ReadNarrow(position, codes.mask[profile]);
    } else {
      field = ReadMasked(position & codes.position_mask[profile],
                         codes.width_m1[profile], codes.mask[profile]);
    }
    position += codes.width[profile];
    if (kLexicons == kNoLexicons) {
      *out = static_cast<T>(field);
      continue;
    }
    if (kLexicons == kDecodedLexicons) {
      *out = static_cast<T>(decoded[decoded_base[profile] + field]);
      continue;
    }
    const uint64_t rest = field & codes.rest[profile];
    const uint64_t e = 4 * profile + rest;
    // (field - rest) * stride4 / 4: the record's offset, as the profile's
    // lexicon counts it.
    const uint64_t entry_position =
        codes.entry_base[e] - (((field - rest) * codes.stride4[profile]) >> 2);
    const uint64_t value =
        kNarrow ? ReadNarrow(entry_position, codes.entry_mask[e])
                : ReadMasked(entry_position, codes.entry_width_m1[e],
                             codes.entry_mask[e]);
    *out = static_cast<T>(
        kLexicons == kAllLexicons ? value : value | (field & codes.keep[profile]));
  }
  *profiles = left;
  return position;
}

template <bool kSwapWords>
template <bool kNarrow, typename ReaderBase<kSwapWords>::LexiconUse kLexicons,
          typename T>
void ReaderBase<kSwapWords>::FillBlock(uint64_t index, uint64_t count,
                                       T* __restrict out,
                                       Cursor* __restrict cursor) const {
  uint64_t profile_word = cursor->profile_word;
  uint64_t profiles = cursor->profiles_left;
  uint64_t position = cursor->next_position;
  T* const end = out + count;
  // The quarter of the block that the next value is in.
  uint64_t quarter = (index % 128) / 32;
  T* segment_end = out + std::min<uint64_t>(count, 32 - index % 32);
  // One quarter's values at a time, each decoded without a branch, or
  // whole quarters at once with AVX2.
  for (;;) {
#if defined(__x86_64__)
    constexpr bool kVector = kNarrow && (kLexicons == kNoLexicons ||
                                         kLexicons == kDecodedLexicons);
    // The shuffles take 16 bytes from a field's first byte on, and 4
    // more: 20 bytes, where narrow loads take 8.
    if (kVector && kQuartersAvx2 && segment_end - out == 32 &&
        width_max_ <= 32 &&
        position + (end - out) * width_max_ + 160 <= narrow_bits_) {
      const QuarterCodes codes = {data_,      codes_.width,    width_max_,
                                  byte_bits_, decoded_.data(), decoded_base_};
      const uint64_t quarters = (end - out) / 32;
      position = DecodeQuarters<kLexicons == kDecodedLexicons>(
          codes, quarters, &profile_word, &quarter, position, out);
      out += 32 * quarters;
      profiles = 0;
    } else
#endif
    {
      position = DecodeSegment<kNarrow, kLexicons>(&profiles, position, out,
                                                   segment_end);
      out = segment_end;
    }
    if (out == end) break;
    // The offset word sits between the profile words of quarters 1 and 2.
    profile_word += quarter == 1 ? 2 : 1;
    quarter = (quarter + 1) % 4;
    profiles = Word(profile_word);
    segment_end = out + std::min<uint64_t>(end - out, 32);
  }
  cursor->profile_word = profile_word;
  cursor->profiles_left = profiles;
  cursor->next_position = position;
}

template <bool kSwapWords>
bool ReaderBase<kSwapWords>::CheckExtents(uint64_t num_words, uint64_t num_values,
                                    std::string* error) const {
  if (num_values == 0) return true;
  const uint64_t total_bits = num_words * 64;
  // Largest stored field of profile 3 that a read can meet.
  uint64_t max_field = width_main_[3] == 0 ? 0
                       : width_main_[3] == 64
                           ? ~uint64_t{0}
                           : (uint64_t{1} << width_main_[3]) - 1;
  if (mode_ == kFlat) {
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
        bits[q] = FieldBits(profiles, 32);
        if (q == quarters - 1) {
          bits_used = last_count == 32
                          ? bits[q]
                          : FieldBits(profiles & ((uint64_t{1}
                                                   << (2 * last_count)) -
                                                  1),
                                      last_count);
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
  // The values in order, a quarter's profiles at a time: the stream is
  // contiguous, as checked above. In flat mode every value's field is
  // read; in block mode only those of profile 3, each located within its
  // quarter from the widths of the fields before it.
  const Codes& codes = codes_;
  const bool narrow = width_max_ <= 57;
  max_field = 0;
  uint64_t profile3 = 0;
  if (mode_ == kBlock) {
    int profile;
    uint64_t position, profile_word;
    Locate(0, &profile, &position, &profile_word);
    for (uint64_t i = 0; i < num_values;) {
      const uint64_t n = std::min<uint64_t>(32, num_values - i);
      uint64_t profiles = Word(profile_word);
      if (n < 32) profiles &= (uint64_t{1} << (2 * n)) - 1;
      // Bit 2j is set when value j has profile 3.
      uint64_t threes = profiles & (profiles >> 1) & 0x5555555555555555;
      profile3 |= threes;
      for (; threes != 0; threes &= threes - 1) {
        const int shift = __builtin_ctzll(threes);
        const uint64_t at =
            position +
            FieldBits(profiles & ((uint64_t{1} << shift) - 1), shift / 2);
        max_field = std::max(
            max_field, ReadMasked(at & codes.position_mask[3],
                                  codes.width_m1[3], codes.mask[3]));
      }
      position += FieldBits(profiles, n);
      i += n;
      // The offset word sits between the profile words of quarters 1
      // and 2.
      profile_word += (i % 128 == 64) ? 2 : 1;
    }
  } else {
    uint64_t position = end_[3];
    profile3 = 1;
    for (uint64_t i = 0; i < num_values; ++i, position += width_main_[3]) {
      // 8-byte loads that stay inside the words serve all but the last
      // fields.
      const uint64_t field =
          narrow && position + 64 <= total_bits
              ? ReadNarrow(position, codes.mask[3])
              : ReadMasked(position & codes.position_mask[3],
                           codes.width_m1[3], codes.mask[3]);
      max_field = std::max(max_field, field);
    }
  }
  const bool any = profile3 != 0;
  if (any && !reaches(max_field)) {
    *error = "a value names a lexicon entry before the words";
    return false;
  }
  return true;
}

template class ReaderBase<false>;
template class ReaderBase<true>;

#define SHRUNK_ARRAY_DECODE_RUN(swap, T)                                 \
  template void ReaderBase<swap>::DecodeRun<T>(uint64_t, uint64_t, T*, \
                                               Cursor*) const;
SHRUNK_ARRAY_DECODE_RUN(false, uint8_t)
SHRUNK_ARRAY_DECODE_RUN(false, uint16_t)
SHRUNK_ARRAY_DECODE_RUN(false, uint32_t)
SHRUNK_ARRAY_DECODE_RUN(false, uint64_t)
SHRUNK_ARRAY_DECODE_RUN(true, uint8_t)
SHRUNK_ARRAY_DECODE_RUN(true, uint16_t)
SHRUNK_ARRAY_DECODE_RUN(true, uint32_t)
SHRUNK_ARRAY_DECODE_RUN(true, uint64_t)
#undef SHRUNK_ARRAY_DECODE_RUN

}  // namespace shrunk_array_internal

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
  Reader reader;
  reader.Init(data, key);
  return reader.CheckExtents(num_words, num_values, error);
}
