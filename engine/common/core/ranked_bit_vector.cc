#include "engine/common/core/ranked_bit_vector.h"

#include <algorithm>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

constexpr uint32_t kBlockBits = 256;
constexpr uint32_t kWordsPerBlock = 8;

constexpr uint32_t kSelectSample = 512;

// Entry [r][x]: the bit index of the (r + 1)-th set bit of byte x, when x
// has that many.
struct SelectInByteTable {
  uint8_t position[8][256];
  constexpr SelectInByteTable() : position() {
    for (int x = 0; x < 256; ++x) {
      int r = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if ((x >> bit) & 1) position[r++][x] = static_cast<uint8_t>(bit);
      }
    }
  }
};

constexpr SelectInByteTable kSelectInByte;

constexpr uint64_t kEveryByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;
// Byte j: 32 j, the bits of a block before its word j.
constexpr uint64_t kBitsBeforeWord = 0xE0C0A08060402000;

// 0x80 in each byte of x that is at most the same byte of y, as unsigned
// bytes; 0 in the others.
uint64_t BytesAtMost(uint64_t x, uint64_t y) {
  return ((((y | kHighBits) - (x & ~kHighBits)) | (x ^ y)) ^ (x & ~y)) &
         kHighBits;
}

// The number of bytes of x holding 0x80 (x holds nothing else).
uint32_t CountHighBytes(uint64_t x) {
  return static_cast<uint32_t>(((x >> 7) * kEveryByte) >> 56);
}

// Byte j: the number of set bits in bytes 0 to j of word.
uint32_t SetBitsThroughByte(uint32_t word) {
  uint32_t counts = word - ((word >> 1) & 0x55555555u);
  counts = (counts & 0x33333333u) + ((counts >> 2) & 0x33333333u);
  counts = (counts + (counts >> 4)) & 0x0F0F0F0Fu;
  return counts * 0x01010101u;
}

// The bit index of the r-th (from 1) set bit of word, for r from 1 to the
// word's count; through is SetBitsThroughByte(word). Branch-free: the byte
// is the number of bytes through which fewer than r bits are set, and a
// table gives the bit within it.
inline uint32_t SelectInWord(uint32_t word, uint32_t through, uint32_t r) {
  // Each byte of the difference stays above 0x80 - 32: no borrows.
  const uint32_t short_of =
      (((r - 1) * 0x01010101u | 0x80808080u) - through) & 0x80808080u;
  const uint32_t byte = ((short_of >> 7) * 0x01010101u) >> 24;
  const uint32_t before = ((through << 8) >> (8 * byte)) & 0xFF;
  return 8 * byte +
         kSelectInByte.position[r - before - 1][(word >> (8 * byte)) & 0xFF];
}

}  // namespace

RankedBitVector::RankedBitVector(const RankedBitVector& other)
    : BitVector(other),
      block_count_(other.block_count_),
      block_ranks_(other.block_ranks_),
      sub_block_count_(other.sub_block_count_),
      sub_block_ranks_(other.sub_block_ranks_),
      select1_blocks_(other.select1_blocks_),
      select0_blocks_(other.select0_blocks_) {
  set_owns(other.owns());
  if (block_count_ != 0 && other.block_ranks_ == other.block_storage_.get()) {
    block_storage_.reset(new uint32_t[block_count_]);
    std::memcpy(block_storage_.get(), other.block_ranks_,
                4 * uint64_t{block_count_});
    block_ranks_ = block_storage_.get();
  }
  if (sub_block_count_ != 0 &&
      other.sub_block_ranks_ == other.sub_block_storage_.get()) {
    sub_block_storage_.reset(new uint8_t[sub_block_count_]);
    std::memcpy(sub_block_storage_.get(), other.sub_block_ranks_,
                sub_block_count_);
    sub_block_ranks_ = sub_block_storage_.get();
  }
}

void RankedBitVector::Reserve(uint32_t n) {
  BitVector::Reserve(n);
  AllocateIndex(n);
}

void RankedBitVector::Resize(uint32_t n, bool fill) {
  BitVector::Resize(n, fill);
  AllocateIndex(n);
}

void RankedBitVector::AllocateIndex(uint32_t n) {
  block_count_ = n / kBlockBits + 1;
  sub_block_count_ = n / 32 + 1;
  block_storage_.reset(new uint32_t[block_count_]());
  sub_block_storage_.reset(new uint8_t[sub_block_count_]());
  block_ranks_ = block_storage_.get();
  sub_block_ranks_ = sub_block_storage_.get();
}

void RankedBitVector::ClearIndex() {
  block_count_ = 0;
  sub_block_count_ = 0;
  block_ranks_ = nullptr;
  sub_block_ranks_ = nullptr;
  block_storage_.reset();
  sub_block_storage_.reset();
  select1_blocks_.clear();
  select0_blocks_.clear();
}

void RankedBitVector::BuildIndex() {
  const uint32_t n = size();
  if (block_count_ < n / kBlockBits + 1 || sub_block_count_ < n / 32 + 1 ||
      block_ranks_ != block_storage_.get() ||
      sub_block_ranks_ != sub_block_storage_.get()) {
    AllocateIndex(n);
  }
  uint32_t* blocks = block_storage_.get();
  uint8_t* sub_blocks = sub_block_storage_.get();
  uint32_t running = 0;
  for (uint64_t s = 0; s <= n; s += kBlockBits) {
    blocks[s / kBlockBits] = running;
    for (uint64_t p = s; p < s + kBlockBits && p <= n; p += 32) {
      sub_blocks[p / 32] = running - blocks[s / kBlockBits];
      if (p / 32 < word_count()) running += __builtin_popcount(Word(p / 32));
    }
  }
  BuildSelectDirectory();
}

uint64_t RankedBitVector::SelectWords() const {
  // Only the words that hold the vector's bits, and their index entries,
  // take part; a loaded index of any content cannot lead outside them.
  const uint64_t indexed = std::min(word_count(), sub_block_count_);
  return std::min(indexed, (uint64_t{size()} + 31) / 32);
}

uint64_t RankedBitVector::SelectBlocks(uint64_t words) const {
  return std::min<uint64_t>(block_count_,
                            (words + kWordsPerBlock - 1) / kWordsPerBlock);
}

void RankedBitVector::BuildSelectDirectory() {
  select1_blocks_.clear();
  select0_blocks_.clear();
  const uint64_t num_blocks = SelectBlocks(SelectWords());
  if (num_blocks == 0) return;
  for (const bool ones : {true, false}) {
    std::vector<uint32_t>* blocks = ones ? &select1_blocks_ : &select0_blocks_;
    auto before_block = [&](uint64_t b) -> uint32_t {
      return ones ? BlockRank(b) : kBlockBits * b - BlockRank(b);
    };
    // No block holds more than kBlockBits bits, so the directory stays
    // within the index's size whatever the ranks say.
    const uint64_t entries = num_blocks * kBlockBits / kSelectSample + 1;
    // Ranks that count up reach the last block in the entry after those for
    // the bits before it; then comes the last block once more.
    const uint64_t before_last = before_block(num_blocks - 1);
    const uint64_t needed =
        (before_last + kSelectSample - 1) / kSelectSample + 1;
    blocks->reserve(std::min(entries, needed) + 1);
    uint64_t b = 0;
    for (uint64_t k = 0; k < entries; ++k) {
      const uint64_t target = k * kSelectSample + 1;
      while (b + 1 < num_blocks && before_block(b + 1) < target) ++b;
      blocks->push_back(static_cast<uint32_t>(b));
      if (b + 1 == num_blocks) break;
    }
    // The last block closes the last entry's range.
    blocks->push_back(static_cast<uint32_t>(num_blocks - 1));
  }
}

template <bool ones>
uint32_t RankedBitVector::Select(uint32_t i) const {
  if (i == 0) return 0;
  const uint32_t n = size();
  const uint64_t num_words = SelectWords();
  const uint64_t num_blocks = SelectBlocks(num_words);
  if (num_blocks == 0) return kNotFound;

  // Counts of set (clear) bits before a block and, within its block, before
  // a word.
  auto before_block = [&](uint64_t b) -> uint32_t {
    return ones ? BlockRank(b) : kBlockBits * b - BlockRank(b);
  };
  auto before_word = [&](uint64_t w) -> uint32_t {
    return ones ? SubBlockRank(w) : 32 * (w % kWordsPerBlock) - SubBlockRank(w);
  };

  // The last block with fewer than i bits before it lies from the
  // directory's block for i to the next entry's block. Without a directory
  // every block is a candidate. (A directory left from larger bits is cut
  // to the blocks there are.)
  const std::vector<uint32_t>& directory =
      ones ? select1_blocks_ : select0_blocks_;
  uint64_t block = 0;
  uint64_t candidates = num_blocks;
  if (!directory.empty()) {
    const uint64_t k =
        std::min<uint64_t>((i - 1) / kSelectSample, directory.size() - 2);
    block = std::min<uint64_t>(directory[k], num_blocks - 1);
    candidates =
        std::min<uint64_t>(directory[k + 1], num_blocks - 1) - block + 1;
  }
  // The search below waits on the block ranks; the sub-block ranks of its
  // first candidate, often the answer's or beside it, load meanwhile.
  __builtin_prefetch(sub_block_ranks_ + block * kWordsPerBlock);
  // A binary search whose steps depend only on the number of candidates,
  // so that the comparisons become conditional moves, not branches.
  while (candidates > 1) {
    const uint64_t half = candidates / 2;
    block = before_block(block + half) < i ? block + half : block;
    candidates -= half;
  }
  uint32_t remaining = i - before_block(block);

  // The word: the last of its block with fewer than remaining bits before
  // it. A whole block compares its eight counts at once.
  uint64_t w = block * kWordsPerBlock;
  if (w + kWordsPerBlock <= num_words) {
    uint64_t before;
    std::memcpy(&before, sub_block_ranks_ + w, sizeof(before));
    if (!ones) before = kBitsBeforeWord - before;
    const uint64_t limit = std::min<uint32_t>(remaining - 1, 0xFF);
    // Word 0 of the block is a candidate whatever its count says.
    const uint32_t j = CountHighBytes(BytesAtMost(before, limit * kEveryByte) &
                                      ~uint64_t{0xFF});
    w += j;
    remaining -= (before >> (8 * j)) & 0xFF;
  } else {
    while (w + 1 < num_words && before_word(w + 1) < remaining) ++w;
    remaining -= before_word(w);
  }

  for (; w < num_words; ++w) {
    const uint32_t word = ones ? Word(w) : ~Word(w);
    const uint32_t through = SetBitsThroughByte(word);
    const uint32_t count = through >> 24;
    if (remaining - 1 < count) {
      const uint64_t position = w * 32 + SelectInWord(word, through, remaining);
      return position < n ? static_cast<uint32_t>(position + 1) : kNotFound;
    }
    remaining -= count;
  }
  return kNotFound;
}

// For Select1 and Select0 in the header.
template uint32_t RankedBitVector::Select<true>(uint32_t i) const;
template uint32_t RankedBitVector::Select<false>(uint32_t i) const;

bool RankedBitVector::Save(FileResource* resource) const {
  static const char kZeros[3] = {0, 0, 0};
  const uint32_t padding = PaddingTo4(sub_block_count_);
  return BitVector::Save(resource) &&
         resource->Write(&block_count_, 4, 1) == 1 &&
         (block_count_ == 0 ||
          resource->Write(block_ranks_, 4, block_count_) == block_count_) &&
         resource->Write(&sub_block_count_, 4, 1) == 1 &&
         (sub_block_count_ == 0 ||
          resource->Write(sub_block_ranks_, 1, sub_block_count_) ==
              sub_block_count_) &&
         (padding == 0 || resource->Write(kZeros, 1, padding) == padding);
}

bool RankedBitVector::LoadMapped(FileResource* resource) {
  ClearIndex();
  if (!BitVector::LoadMapped(resource)) return false;
  // Rank(p) reads the word holding p for every p up to the size, 0 too; a
  // plain bit vector may come without words, a ranked one may not.
  if (word_count() == 0) {
    LYRRA_LOG_ERROR("Ranked bit vector in %s has no words",
                    resource->GetName().c_str());
    return false;
  }
  uint32_t blocks = 0;
  if (ReadValues32(resource, &blocks, 1, false) != 1) return false;
  if (4 * int64_t{blocks} > resource->Size() - resource->Tell()) {
    LYRRA_LOG_ERROR("Rank index of %u blocks runs past the end of %s", blocks,
                    resource->GetName().c_str());
    return false;
  }
  const char* block_data = resource->Data();
  if (!resource->Seek(1, 4 * int64_t{blocks})) return false;

  uint32_t sub_blocks = 0;
  if (ReadValues32(resource, &sub_blocks, 1, false) != 1) return false;
  const int64_t sub_block_bytes = int64_t{sub_blocks} + PaddingTo4(sub_blocks);
  if (sub_block_bytes > resource->Size() - resource->Tell()) {
    LYRRA_LOG_ERROR("Rank index of %u words runs past the end of %s",
                    sub_blocks, resource->GetName().c_str());
    return false;
  }
  if (blocks < size() / kBlockBits + 1 || sub_blocks < size() / 32 + 1) {
    LYRRA_LOG_ERROR(
        "Rank index of %u blocks and %u words is too short for %u "
        "bits",
        blocks, sub_blocks, size());
    return false;
  }
  const char* sub_block_data = resource->Data();
  if (!resource->Seek(1, sub_block_bytes)) return false;

  block_count_ = blocks;
  block_ranks_ = reinterpret_cast<const uint32_t*>(block_data);
  sub_block_count_ = sub_blocks;
  sub_block_ranks_ = reinterpret_cast<const uint8_t*>(sub_block_data);
  BuildSelectDirectory();
  return true;
}

}  // namespace lyrra
}  // namespace speech
