#ifndef ENGINE_COMMON_CORE_BIT_VECTOR_H_
#define ENGINE_COMMON_CORE_BIT_VECTOR_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace speech {
namespace lyrra {

class FileResource;

// A packed array of flags, 32 per 32-bit word: bit i is bit i % 32 (least
// significant first) of word i / 32.
//
// When the vector sizes its own words for n bits it takes n / 32 + 1 of them
// (so 32 bits take 2 words); only the constructor with size 0 makes none.
// Bits past the size inside the last words keep whatever they hold: Equals()
// and Save() see them, the bit operations do not.
//
// A vector loaded with LoadMapped() reads its words where they lie in a
// memory resource, which must outlive it; it does not own them. Changing
// such a vector first copies its words into memory of its own, so the
// resource is never written.
//
// File form (little-endian): word count w (uint32), bit count (uint32),
// then the w words; SerializedSize() = 8 + 4 w bytes.
class BitVector {
 public:
  // A handle on one bit; no range check.
  class Reference {
   public:
    Reference(uint32_t index, BitVector* vector)
        : index_(index), vector_(vector) {}
    operator bool() const { return vector_->Get(index_); }
    Reference& operator=(bool value) {
      vector_->Assign(index_, value);
      return *this;
    }

   private:
    uint32_t index_;
    BitVector* vector_;
  };

  BitVector() = default;
  // n bits in n / 32 + 1 words, every word all ones (fill) or all zeros; no
  // words for n = 0.
  BitVector(uint32_t n, bool fill);
  BitVector(const BitVector& other);
  // One bit per '0' or '1' of the text, bit 0 first; other characters are
  // skipped.
  explicit BitVector(const std::string& text);
  BitVector& operator=(const BitVector& other) { return CopyFrom(other); }

  // Deep copy; the result owns its words.
  BitVector& CopyFrom(const BitVector& other);

  // Frees the words (when owned); both counts become 0.
  void Clear();

  // Changes the size to n bits in n / 32 + 1 words; bits from the old size
  // up to n take the fill value, the others keep theirs.
  void Resize(uint32_t n, bool fill);
  // Makes the words for n bits; the size stays. Below the size: nothing.
  void Reserve(uint32_t n);

  // Sets bit i; i at or past the size ends the process.
  void Set(uint32_t i);
  // Bit i, without a range check: callers stay inside the size.
  bool Get(uint32_t i) const { return (Word(i / 32) >> (i % 32)) & 1; }

  // Appends the other vector's bits after this one's.
  void Append(const BitVector& other);

  // Same owns flag, counts and words (including the bits past the size).
  bool Equals(const BitVector& other) const;

  // One '1' or '0' per bit, bit 0 first.
  std::string ToString() const;

  uint32_t SerializedSize() const { return 8 + 4 * word_count_; }
  bool Save(FileResource* resource) const;
  // Reads the file form into words of its own.
  bool Load(FileResource* resource);
  // Reads the counts and uses the words in place; false unless the resource
  // is a memory resource.
  bool LoadMapped(FileResource* resource);

  uint32_t size() const { return bit_count_; }
  uint32_t word_count() const { return word_count_; }
  bool owns() const { return owns_; }
  // Word w, w below word_count(). Words read in place need not be aligned.
  uint32_t Word(uint32_t w) const {
    uint32_t word;
    std::memcpy(&word, words_ + w, sizeof(word));
    return word;
  }

 protected:
  void set_owns(bool owns) { owns_ = owns; }

 private:
  void Assign(uint32_t i, bool value);
  // Reads and checks the word and bit counts; false, vector empty, when they
  // cannot be read or do not fit each other or the bytes left.
  bool ReadCounts(FileResource* resource);
  // Words of its own to change: copies borrowed words first.
  uint32_t* MutableWords();
  // Moves the words into a new array of `words` words: the old words are
  // copied as far as they fit, the rest are all ones or all zeros.
  void Reallocate(uint32_t words, bool fill);

  bool owns_ = true;
  const uint32_t* words_ = nullptr;
  uint32_t word_count_ = 0;
  uint32_t bit_count_ = 0;
  // The vector's own words; words_ points here unless it borrows them.
  std::unique_ptr<uint32_t[]> storage_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_BIT_VECTOR_H_
