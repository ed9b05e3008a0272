// ShrunkArray: read-only random-access arrays of unsigned integers, stored
// bit-packed as a run of 64-bit words plus a 16-byte decode key.
//
// Building appends an array's words to a vector the caller owns and fills
// the key; a reader is then pointed at the words and the key:
//
//   std::vector<uint64_t> words;
//   uint64_t key[2];
//   ShrunkArray::Build(values.data(), values.size(), 3, key, &words);
//   ShrunkArray::Reader reader;
//   reader.Init(words.data(), key);
//   uint64_t v = reader.Get(i);
//
// Each value is coded with one of four per-array bit widths (its profile);
// frequent values are replaced by short indexes into lexicon tables stored
// in the same words. Several arrays may be built one after another into one
// vector: each key then describes its own part of the shared words, and a
// reader is initialised with the start of the vector.
//
// The number of values is not part of the stored form: whoever stores an
// array keeps it. Readers check neither indexes nor keys; a loader of
// untrusted words and keys calls IsValid once before reading.
//
// Stored form. A field of w bits at bit position p holds its least
// significant bit at bit p % 64 of word p / 64 and continues upward, into
// the next word if needed. The key is two words dk0, dk1:
//   dk0 bits 0-6: main width X3 of profile 3; bits 7-12: width S3 - 1 of
//       sub-lexicon 3; bits 13-63: offset base E0 (a bit position).
//   dk1 bits 0-6, 14-20, 28-34: main widths X0, X1, X2; bits 7-13, 21-27,
//       35-41: lexicon widths Y0, Y1, Y2 (0 = no lexicon); bits 42-48: width
//       S0 of sub-lexicon 0 (0 = profile 3 has no lexicon); bits 49-54 and
//       55-60: S1 - 1 and S2 - 1; bit 63: block mode.
// The lexicon of profile p (p < 3) holds 2^Xp entries of Yp bits stored
// downward from its end Ep (entry v at Ep - (v + 1) * Yp); E1 = E0 - Y0 *
// 2^X0, and so on down to E3. Profile 3's lexicon is a table of records of
// T = S0 + S1 + S2 + S3 bits stored downward from E3, each record holding
// one entry of each sub-lexicon, sub-lexicon 0 in its top bits; a stored
// field f names entry f % 4 of record f / 4.
// Flat mode: every value has profile 3, value i at E3 + i * X3.
// Block mode: blocks of 128 values have five header words from word E0 / 64
// on: the 2-bit profiles of quarters 0 and 1, an offset word (bits 13-63:
// where quarter 1 starts; bits 0-12: the bits of quarters 1 and 2), then the
// profiles of quarters 2 and 3. The value stream is one contiguous run.

#ifndef UTIL_BITS_SHRUNK_ARRAY_H_
#define UTIL_BITS_SHRUNK_ARRAY_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#define SHRUNK_ARRAY_INLINE inline __attribute__((always_inline))

namespace shrunk_array_internal {

// Values decoded ahead for sequential reads, and where decoding goes on:
// the next index, the bit position of its field and, in block mode, its
// profile word and the profiles left in it (the next index's lowest; a
// new word is read when the next index starts a quarter). A reader keeps
// one; others may be kept apart from the reader so that one reader serves
// several sequential walks. A cursor is only ever read through the reader
// that filled it.
struct Cursor {
  static constexpr size_t kValues = 64;

  // Forgets everything: the next read locates its index again.
  void Reset() {
    count = 0;
    next_index = -1;
  }

  // Values begin .. begin + count - 1 are values[0 .. count).
  uint64_t begin = 0;
  uint64_t count = 0;
  uint64_t profile_word = 0;
  uint64_t profiles_left = 0;
  uint64_t next_position = 0;
  int64_t next_index = -1;
  // Left uninitialised: only the first `count` are ever read.
  uint64_t values[kValues];
};

[[noreturn]] void WidthCheckFailed(int width);

// The decoding shared by both readers; kSwapWords reads each word as 8
// little-endian bytes on a big-endian machine.
template <bool kSwapWords>
class ReaderBase {
 public:
  void Init(const void* data, const uint64_t* key) { Init(data, key, 0); }
  void Init(const void* data, const uint64_t* key, uint64_t num_values);
  void InitFixedWidth(const void* data, const uint64_t* key);

  // Flat mode inline, block mode out of line.
  SHRUNK_ARRAY_INLINE uint64_t GetConst(uint64_t index) const {
    if (mode_ == kFlat) return DecodeFlat(end_[3] + index * width_main_[3]);
    return GetBlock(index);
  }

  // GetConst(index) and GetConst(index + 1), the second not located again;
  // index + 1 must be a value's.
  SHRUNK_ARRAY_INLINE std::pair<uint64_t, uint64_t> GetPairConst(
      uint64_t index) const {
    if (mode_ == kFlat) {
      const uint64_t position = end_[3] + index * width_main_[3];
      return {DecodeFlat(position), DecodeFlat(position + width_main_[3])};
    }
    if (mode_ != kBlock) WidthCheckFailed(bad_width_);
    int profile;
    uint64_t position, profile_word;
    Locate(index, &profile, &position, &profile_word);
    const uint64_t first = DecodeCoded(profile, position);
    // The value stream runs on over quarters and blocks; only the profile
    // word changes.
    uint64_t profiles = Word(profile_word) >> (2 * (index % 32));
    Step(index + 1, &profile_word, &profiles);
    return {first, DecodeCoded(profiles & 3, position + width_main_[profile])};
  }

  SHRUNK_ARRAY_INLINE uint64_t Get(uint64_t index) {
    return Get(index, &cursor_);
  }

  // Get through a cursor of the caller's; the reader itself is not changed.
  SHRUNK_ARRAY_INLINE uint64_t Get(uint64_t index, Cursor* cursor) const {
    const uint64_t offset = index - cursor->begin;
    if (__builtin_expect(offset < cursor->count, 1)) {
      return cursor->values[offset];
    }
    Fill(index, 1, cursor);
    return cursor->values[index - cursor->begin];
  }

  // Values begin .. begin + count - 1 into out[0 .. count): the values one
  // Get each would give (T is uint8_t, uint16_t, uint32_t or uint64_t).
  // With a cursor, a run that starts where the cursor's last run or Get
  // stopped is not located again, and the cursor is left after the run.
  // What the cursor does not hold yet is decoded straight into out.
  template <typename T>
  SHRUNK_ARRAY_INLINE void GetRange(uint64_t begin, size_t count,
                                    T* out) const {
    Cursor cursor;
    GetRange(begin, count, out, &cursor);
  }

  template <typename T>
  SHRUNK_ARRAY_INLINE void GetRange(uint64_t begin, size_t count,
                                    T* __restrict out,
                                    Cursor* __restrict cursor) const {
    // `out` and `cursor` alias nothing else, so that the reader's fields
    // stay in registers over the loop.
    size_t k = 0;
    const uint64_t offset = begin - cursor->begin;
    if (offset < cursor->count) {
      k = std::min<uint64_t>(count, cursor->count - offset);
      for (size_t j = 0; j < k; ++j) {
        out[j] = static_cast<T>(cursor->values[offset + j]);
      }
    }
    if (k < count) DecodeRun(begin + k, count - k, out + k, cursor);
  }

  // The checks of ShrunkArray::IsValid that need the unpacked key. The key's
  // widths and lexicon ends have been checked before Init.
  bool CheckExtents(uint64_t num_words, uint64_t num_values,
                    std::string* error) const;

 private:
  static constexpr uint64_t kOffsetBits = 13;
  static constexpr uint64_t kSizeMask = (uint64_t{1} << kOffsetBits) - 1;

  enum Mode : uint8_t { kFlat, kBlock, kBadWidth };

  // How a run decodes the fields of profile p without a branch on the
  // profile: the field is read at `position & position_mask[p]` (0 for an
  // empty field, so that no word past the stream is touched); its lexicon
  // entry is entry e = 4 * p + (field & rest[p]), at entry_base[e] -
  // ((field - (field & rest[p])) * stride4[p]) / 4; the value is the entry
  // or'ed with `field & keep[p]`. A profile without lexicon reads an empty
  // entry at a word that exists and keeps the field.
  struct Codes {
    uint64_t mask[4];
    uint64_t width[4];
    uint64_t rest[4];
    // 4 times the bits of a lexicon entry (profile 3: of a record).
    uint64_t stride4[4];
    uint64_t keep[4];
    uint64_t position_mask[4];
    uint64_t width_m1[4];
    uint64_t entry_base[16];
    uint64_t entry_mask[16];
    uint64_t entry_width_m1[16];
  };

  SHRUNK_ARRAY_INLINE uint64_t Word(uint64_t i) const {
    uint64_t word;
    std::memcpy(&word, data_ + 8 * i, sizeof(word));
    if (kSwapWords && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
      word = __builtin_bswap64(word);
    }
    return word;
  }

  // Moves the profiles of a sequential read on to value index.
  SHRUNK_ARRAY_INLINE void Step(uint64_t index, uint64_t* profile_word,
                                uint64_t* profiles) const {
    if (index % 32 == 0) {
      // The offset word sits between the profile words of quarters 1
      // and 2.
      *profile_word += (index % 128 == 64) ? 2 : 1;
      *profiles = Word(*profile_word);
    } else {
      *profiles >>= 2;
    }
  }

  // A field of 1 to 64 bits; Init has checked every width.
  SHRUNK_ARRAY_INLINE uint64_t ReadBits(uint64_t position, int width) const {
    const uint64_t first = position / 64;
    const uint64_t last = (position + width - 1) / 64;
    const int shift = position % 64;
    const uint64_t low = Word(first) >> shift;
    const uint64_t high = Word(last) << ((64 - shift) % 64);
    return (low | high) & (~uint64_t{0} >> (64 - width));
  }

  // A field of at most 57 bits read with one load of 8 bytes, which must
  // lie inside the words.
  SHRUNK_ARRAY_INLINE uint64_t ReadNarrow(uint64_t position,
                                          uint64_t mask) const {
    uint64_t bytes;
    std::memcpy(&bytes, data_ + position / 8, sizeof(bytes));
    if (kSwapWords && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
      bytes = __builtin_bswap64(bytes);
    }
    return (bytes >> (position % 8)) & mask;
  }

  // ReadBits with the width given as width - 1 (0 for an empty field) and
  // its mask (0 for an empty field).
  SHRUNK_ARRAY_INLINE uint64_t ReadMasked(uint64_t position, uint64_t width_m1,
                                          uint64_t mask) const {
    const int shift = position % 64;
    const uint64_t low = Word(position / 64) >> shift;
    // Two shifts: a field that starts a word takes nothing from the next.
    const uint64_t high = Word((position + width_m1) / 64) << 1 << (63 - shift);
    return (low | high) & mask;
  }

  // Sum of the main widths of the profiles in the 2-bit fields of
  // `profiles` (fields outside the counted ones hold 0), `count` fields
  // counted.
  SHRUNK_ARRAY_INLINE uint64_t FieldBits(uint64_t profiles,
                                        uint64_t count) const {
    // Spelled out: left as a loop, it is not unrolled.
    const uint64_t bits =
        byte_bits_[profiles & 0xFF] + byte_bits_[(profiles >> 8) & 0xFF] +
        byte_bits_[(profiles >> 16) & 0xFF] +
        byte_bits_[(profiles >> 24) & 0xFF] +
        byte_bits_[(profiles >> 32) & 0xFF] +
        byte_bits_[(profiles >> 40) & 0xFF] +
        byte_bits_[(profiles >> 48) & 0xFF] + byte_bits_[profiles >> 56];
    // The fields not counted took profile 0's width.
    return bits - (32 - count) * width_main_[0];
  }

  // Profile and field position of value index, and the word index of its
  // profile word (block mode).
  SHRUNK_ARRAY_INLINE void Locate(uint64_t index, int* profile,
                                  uint64_t* position,
                                  uint64_t* profile_word) const {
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
    // odd quarters start at base and are counted up to value j.
    if (quarter % 2 == 0) {
      *position = base - FieldBits(profiles >> (2 * j) << (2 * j), 32 - j);
    } else {
      *position =
          base + FieldBits(profiles & ((uint64_t{1} << (2 * j)) - 1), j);
    }
  }

  // The value whose field starts at `position` in flat mode (profile 3).
  SHRUNK_ARRAY_INLINE uint64_t DecodeFlat(uint64_t position) const {
    const int width = width_main_[3];
    // One 8-byte load where that stays inside the words.
    const uint64_t field = position + 64 <= narrow_bits_
                               ? ReadNarrow(position, codes_.mask[3])
                           : width == 0 ? 0
                                        : ReadBits(position, width);
    if (width_sublex_[0] == 0) return field;
    if (!decoded_.empty()) return decoded_[field];
    return ReadBits(end_[3] - (field >> 2) * sublex_end_[3] -
                        sublex_end_[field % 4],
                    width_sublex_[field % 4]);
  }

  // Decode in block mode without a branch on the profile, as runs decode
  // the fields of any position.
  SHRUNK_ARRAY_INLINE uint64_t DecodeCoded(uint64_t profile,
                                          uint64_t position) const {
    const Codes& codes = codes_;
    const uint64_t field =
        ReadMasked(position & codes.position_mask[profile],
                   codes.width_m1[profile], codes.mask[profile]);
    const uint64_t rest = field & codes.rest[profile];
    const uint64_t e = 4 * profile + rest;
    const uint64_t value = ReadMasked(
        codes.entry_base[e] - (((field - rest) * codes.stride4[profile]) >> 2),
        codes.entry_width_m1[e], codes.entry_mask[e]);
    return value | (field & codes.keep[profile]);
  }

  // GetConst in block mode (or the failure of a bad width).
  uint64_t GetBlock(uint64_t index) const;
  // Decodes a run of values that holds value index into cursor->values:
  // from index on, at least one and at most `wanted`, unless the read
  // continues the cursor's last run.
  void Fill(uint64_t index, uint64_t wanted, Cursor* cursor) const;
  // Values index .. index + count - 1 into out, located again unless the
  // cursor stopped at index; the cursor is left after them, holding no
  // values.
  template <typename T>
  void DecodeRun(uint64_t index, uint64_t count, T* out, Cursor* cursor) const;
  // `count` values from index into out, and cursor->next_index (and in
  // block mode the position) set after them; `continues` says that the
  // cursor's position is that of index.
  template <typename T>
  void Decode(uint64_t index, uint64_t count, bool continues, T* out,
              Cursor* cursor) const;
  // The decoding of each mode; in block mode from the cursor's position,
  // which is moved on.
  template <typename T>
  void FillFlat(uint64_t index, uint64_t count, T* out) const;
  // Which profiles have a lexicon: none, some or all four; or all four,
  // read through the decoded table.
  enum LexiconUse : uint8_t {
    kNoLexicons,
    kSomeLexicons,
    kAllLexicons,
    kDecodedLexicons
  };
  // Reads of arrays whose every profile has a lexicon (in flat mode:
  // profile 3) of entries of at most 16 bits, and at most
  // kMaxDecodedEntries fields in all, take their values from a table of the
  // entries decoded once when the number of values is known: a value is
  // then one load after its field, where an entry read costs a dozen
  // operations.
  static constexpr uint64_t kMaxDecodedEntries = uint64_t{1} << 14;
  // Decodes the table when the key allows it, else leaves it empty.
  void DecodeLexicons();
  template <bool kNarrow, LexiconUse kLexicons, typename T>
  void FillBlock(uint64_t index, uint64_t count, T* out, Cursor* cursor) const;
  // The values of one quarter from the field at `position` on into
  // out .. end - 1 (at most the quarter's end), their profiles the lowest
  // of *profiles, which is shifted past them; returns the position after
  // them.
  template <bool kNarrow, LexiconUse kLexicons, typename T>
  uint64_t DecodeSegment(uint64_t* profiles, uint64_t position,
                         T* __restrict out, T* end) const;
  // The profile and entry codes of the unpacked key.
  void SetCodes();

  const unsigned char* data_ = nullptr;
  Mode mode_ = kFlat;
  // The first width above 64 of the key, reported by the first read.
  int bad_width_ = 0;
  int width_main_[4] = {0, 0, 0, 0};
  // Entry x: the main widths of the four profiles in the 2-bit fields of
  // byte x, added up (block mode only).
  uint16_t byte_bits_[256] = {};
  int width_lex_[3] = {0, 0, 0};
  // S0..S3; S0 is 0 when profile 3 has no lexicon.
  int width_sublex_[4] = {0, 1, 1, 1};
  uint64_t end_[4] = {0, 0, 0, 0};
  // C0..C3: S0, S0 + S1, ...
  int sublex_end_[4] = {0, 0, 0, 0};
  // The number of values, 0 when not known (no decoding ahead).
  uint64_t num_values_ = 0;
  // With the number known and no width above 57: the bits up to which
  // 8-byte loads stay inside the words (the value stream's end, rounded
  // up to a word), else 0. In block mode the lexicons end where the block
  // headers start, so their entries can always be read so.
  uint64_t narrow_bits_ = 0;
  // The widest main field.
  uint64_t width_max_ = 0;
  LexiconUse lexicons_ = kNoLexicons;
  Codes codes_ = {};
  // The decoded entries of profile p's fields from decoded_base_[p] on;
  // empty when reads go to the lexicons.
  std::vector<uint16_t> decoded_;
  uint64_t decoded_base_[4] = {0, 0, 0, 0};
  Cursor cursor_;
};

}  // namespace shrunk_array_internal

class ShrunkArray {
 public:
  ShrunkArray() = delete;

  using Cursor = shrunk_array_internal::Cursor;

  // Reads an array whose words are native 64-bit words. The words may lie
  // at any address; they are not copied and must outlive every read.
  //
  // Init(data, key) points the reader at words `data` and the 16-byte key
  // (dk0, dk1), which is read during the call only; it may be called again
  // to point the reader at another array (cursors kept apart are then Reset).
  // A key with a width above 64 bits makes every later read end the process.
  // Init(data, key, num_values) also gives the number of values (those
  // IsValid accepted), so that reads in increasing order decode ahead, up
  // to Cursor::kValues values at a time.
  //
  // InitFixedWidth(data, key) points the reader at a plain array of
  // fixed-width fields described by dk0 alone (width in bits 0-6, start in
  // bits 13-63); dk0 bits 7-12 must be 0. dk1 is not read.
  //
  // Get(index) is the value at index. Get remembers where it stopped, so
  // that reading indexes in increasing order is cheaper; Get(index, cursor)
  // does the same through the caller's cursor and changes nothing in the
  // reader. GetConst (and GetPairConst, values index and index + 1)
  // changes nothing and may be called from several
  // threads at once, as may Get with a cursor per thread and
  // GetRange(begin, count, out), which decodes a run of values at once.
  class Reader : public shrunk_array_internal::ReaderBase<false> {};

  // The same, reading each word as 8 little-endian bytes.
  class UnalignedLittleEndianReader
      : public shrunk_array_internal::ReaderBase<true> {};

  // New readers, owned by the caller; Init them before reading.
  static Reader* NewReader() { return new Reader; }
  static UnalignedLittleEndianReader* NewUnalignedLittleEndianReader() {
    return new UnalignedLittleEndianReader;
  }

  // Compresses values[0..count) (T is uint8_t, uint16_t, uint32_t or
  // uint64_t): writes the decode key into key[0..1] and appends the words to
  // *words, leaving the words already there untouched. complexity (1 to 3)
  // says how hard to look for a small layout: 1 = one fixed width; 2 = also
  // a value lexicon or four plain widths; 3 = also lexicons per profile.
  // The same input, complexity and number of words already present always
  // give the same key and words. A complexity outside 1..3 ends the process.
  template <typename T>
  static void Build(const T* values, size_t count, int complexity,
                    uint64_t* key, std::vector<uint64_t>* words);

  // A copy of words in a new array (array new), owned by the caller.
  static uint64_t* CopyWords(const std::vector<uint64_t>& words);

  // Checks a key and words that came from an untrusted file: every width is
  // at most 64, and reading any of the first num_values values, lexicon
  // entries included, stays inside the num_words words at data. Returns
  // false and says what is wrong in *error otherwise.
  static bool IsValid(const void* data, uint64_t num_words, const uint64_t* key,
                      uint64_t num_values, std::string* error);
};

#undef SHRUNK_ARRAY_INLINE

#endif  // UTIL_BITS_SHRUNK_ARRAY_H_
