// ShrunkArray: read-only random-access arrays of unsigned integers, stored
// bit-packed as a run of 64-bit words plus a 16-byte decode key.
//
// Building appends an array's words to a vector the caller owns and fills
// the key; a reader is then pointed at the words and the key:
//
//   std::vector<uint64_t> words;
//   uint64_t key[2];
//   ShrunkArray::Build(values.data(), values.size(), 3, key, &words);
//   std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
//   reader->Init(words.data(), key);
//   uint64_t v = reader->Get(i);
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

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ShrunkArray {
 public:
  ShrunkArray() = delete;

  // Reads an array whose words are native 64-bit words. The words may lie
  // at any address; they are not copied and must outlive every read.
  class Reader {
   public:
    virtual ~Reader();

    // Points the reader at words `data` and the 16-byte key (dk0, dk1),
    // which is read during the call only. May be called again to point the
    // reader at another array.
    void Init(const void* data, const uint64_t* key);

    // Points the reader at a plain array of fixed-width fields described by
    // dk0 alone (width in bits 0-6, start in bits 13-63); dk0 bits 7-12
    // must be 0. dk1 is not read.
    void InitFixedWidth(const void* data, const uint64_t* key);

    // The value at index. Get remembers where it stopped, so that reading
    // indexes in increasing order is cheaper; GetConst changes nothing and
    // may be called from several threads at once.
    uint64_t Get(size_t index);
    uint64_t GetConst(size_t index) const;

   protected:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
  };

  // The same, reading each word as 8 little-endian bytes.
  class UnalignedLittleEndianReader {
   public:
    virtual ~UnalignedLittleEndianReader();

    void Init(const void* data, const uint64_t* key);
    void InitFixedWidth(const void* data, const uint64_t* key);
    uint64_t Get(size_t index);
    uint64_t GetConst(size_t index) const;

   protected:
    UnalignedLittleEndianReader() = default;
    UnalignedLittleEndianReader(const UnalignedLittleEndianReader&) = delete;
    UnalignedLittleEndianReader& operator=(const UnalignedLittleEndianReader&) =
        delete;
  };

  // New readers, owned by the caller; Init them before reading.
  static Reader* NewReader();
  static UnalignedLittleEndianReader* NewUnalignedLittleEndianReader();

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

#endif  // UTIL_BITS_SHRUNK_ARRAY_H_
