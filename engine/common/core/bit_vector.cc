/*
 * Bits live in 32-bit words, with bit i at bit i % 32 of word i / 32, either in owned storage or,
 * after LoadMapped, in a memory resource's data. Writers in this file go through MutableWords or
 * Reallocate, which copy mapped words into owned storage first. Save writes the word count, the
 * bit count and the words, and ReadCounts checks both counts before either load touches the words.
 */
#include "engine/common/core/bit_vector.h"

#include <algorithm>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// One word more than bits / 32 fills, so the word for the position just past the last bit exists:
// 15 bits take 1 word, and 32 bits take 2.
uint32_t WordsFor(uint32_t bits) { return bits / 32 + 1; }

}  // namespace

BitVector::BitVector(uint32_t n, bool fill) {
  if (n == 0) return;
  Reallocate(WordsFor(n), fill);
  bit_count_ = n;
}

BitVector::BitVector(const BitVector& other) { CopyFrom(other); }

BitVector::BitVector(const std::string& text) {
  // Only '0' and '1' count as bits and other characters are skipped, so "10 1" gives 3 bits with
  // bits 0 and 2 set.
  const uint32_t n = std::count(text.begin(), text.end(), '0') +
                     std::count(text.begin(), text.end(), '1');
  Resize(n, false);
  uint32_t k = 0;
  for (char c : text) {
    if (c == '1') Set(k);
    if (c == '0' || c == '1') ++k;
  }
}

BitVector& BitVector::CopyFrom(const BitVector& other) {
  if (&other == this) return *this;
  Clear();
  owns_ = true;
  word_count_ = other.word_count_;
  bit_count_ = other.bit_count_;
  // The copy owns its words even when the source maps them.
  if (other.words_ != nullptr) {
    storage_.reset(new uint32_t[word_count_]);
    std::memcpy(storage_.get(), other.words_, 4 * uint64_t{word_count_});
    words_ = storage_.get();
  }
  return *this;
}

void BitVector::Clear() {
  storage_.reset();
  words_ = nullptr;
  word_count_ = 0;
  bit_count_ = 0;
}

void BitVector::Reallocate(uint32_t words, bool fill) {
  std::unique_ptr<uint32_t[]> fresh(new uint32_t[words]);
  // Keeps the first min(words, word_count_) words and fills the rest; called with the current
  // count, it turns mapped words into an owned copy.
  const uint32_t kept = std::min(words, word_count_);
  if (kept > 0) std::memcpy(fresh.get(), words_, 4 * uint64_t{kept});
  std::fill(fresh.get() + kept, fresh.get() + words, fill ? ~0u : 0u);
  storage_ = std::move(fresh);
  words_ = storage_.get();
  word_count_ = words;
  owns_ = true;
}

uint32_t* BitVector::MutableWords() {
  // Words outside storage_ are mapped, so they are copied before the first write.
  if (words_ != storage_.get()) Reallocate(word_count_, false);
  return storage_.get();
}

void BitVector::Resize(uint32_t n, bool fill) {
  const uint32_t words = WordsFor(n);
  if (words != word_count_) Reallocate(words, fill);
  // Reallocate fills only whole new words, and a kept last word may hold old bits past the old
  // count, so each added bit is set or cleared on its own.
  if (n > bit_count_) {
    uint32_t* bits = MutableWords();
    for (uint32_t i = bit_count_; i < n; ++i) {
      const uint32_t mask = 1u << (i % 32);
      if (fill) {
        bits[i / 32] |= mask;
      } else {
        bits[i / 32] &= ~mask;
      }
    }
  }
  bit_count_ = n;
}

void BitVector::Reserve(uint32_t n) {
  if (n < bit_count_) return;
  const uint32_t words = WordsFor(n);
  if (words != word_count_) Reallocate(words, false);
}

void BitVector::Set(uint32_t i) {
  if (i >= bit_count_) {
    LYRRA_LOG_FATAL("Out of range in bitvector set ( %u >= %u )", i,
                    bit_count_);
  }
  MutableWords()[i / 32] |= 1u << (i % 32);
}

void BitVector::Assign(uint32_t i, bool value) {
  uint32_t* bits = MutableWords();
  const uint32_t mask = 1u << (i % 32);
  if (value) {
    bits[i / 32] |= mask;
  } else {
    bits[i / 32] &= ~mask;
  }
}

void BitVector::Append(const BitVector& other) {
  const uint32_t m = bit_count_;
  // The count is taken before Resize changes it, since other may be this vector; the original bits
  // below m stay in place, so they can still be read.
  const uint32_t n = other.bit_count_;  // other may be this vector
  Resize(m + n, false);
  for (uint32_t j = 0; j < n; ++j) {
    if (other.Get(j)) Set(m + j);
  }
}

bool BitVector::Equals(const BitVector& other) const {
  // Two vectors are equal only when both own or both map their words and every whole word matches,
  // including any bits past the bit count.
  if (owns_ != other.owns_ || word_count_ != other.word_count_ ||
      bit_count_ != other.bit_count_) {
    return false;
  }
  for (uint32_t w = 0; w < word_count_; ++w) {
    if (Word(w) != other.Word(w)) return false;
  }
  return true;
}

std::string BitVector::ToString() const {
  if (words_ == nullptr) return std::string();
  std::string text(bit_count_, '0');
  for (uint32_t i = 0; i < bit_count_; ++i) {
    if (Get(i)) text[i] = '1';
  }
  return text;
}

bool BitVector::Save(FileResource* resource) const {
  if (resource->Write(&word_count_, 4, 1) != 1) return false;
  if (resource->Write(&bit_count_, 4, 1) != 1) return false;
  return word_count_ == 0 ||
         resource->Write(words_, 4, word_count_) == int64_t{word_count_};
}

bool BitVector::ReadCounts(FileResource* resource) {
  uint32_t words = 0;
  uint32_t bits = 0;
  if (ReadValues32(resource, &words, 1, false) != 1 ||
      ReadValues32(resource, &bits, 1, false) != 1) {
    return false;
  }
  // Every bit, and the word holding the position just past the last one,
  // must lie inside the words.
  if (bits / 32 >= words && !(words == 0 && bits == 0)) {
    // For example, 32 bits in 1 word fail because 32 / 32 = 1 is not below 1, while 15 bits in 1
    // word pass.
    LYRRA_LOG_ERROR("Bit vector of %u bits does not fit in %u words", bits,
                    words);
    return false;
  }
  // The words must also fit in the bytes left from the current position; the counts are kept only
  // after both checks pass.
  const int64_t left = resource->Size() - resource->Tell();
  if (4 * int64_t{words} > left) {
    LYRRA_LOG_ERROR("Bit vector of %u words needs %lld bytes, %lld are left",
                    words, static_cast<long long>(4 * int64_t{words}),
                    static_cast<long long>(left));
    return false;
  }
  word_count_ = words;
  bit_count_ = bits;
  return true;
}

bool BitVector::Load(FileResource* resource) {
  Clear();
  owns_ = true;
  if (!ReadCounts(resource)) return false;
  // Zero words succeed with no allocation and a null word pointer.
  if (word_count_ == 0) return true;
  storage_.reset(new uint32_t[word_count_]());
  words_ = storage_.get();
  return ReadValues32(resource, storage_.get(), word_count_, false) ==
         int64_t{word_count_};
}

bool BitVector::LoadMapped(FileResource* resource) {
  Clear();
  owns_ = false;
  if (!ReadCounts(resource)) return false;
  // Only a memory resource can be mapped; any other resets the counts and fails.
  if (!resource->IsMemoryResource()) {
    word_count_ = 0;
    bit_count_ = 0;
    return false;
  }
  if (word_count_ > 0) {
    words_ = reinterpret_cast<const uint32_t*>(resource->Data());
  }
  return resource->Seek(1, 4 * int64_t{word_count_});
}

}  // namespace lyrra
}  // namespace speech
