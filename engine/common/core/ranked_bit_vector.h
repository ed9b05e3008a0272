#ifndef ENGINE_COMMON_CORE_RANKED_BIT_VECTOR_H_
#define ENGINE_COMMON_CORE_RANKED_BIT_VECTOR_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/common/core/bit_vector.h"

namespace speech {
namespace lyrra {

class FileResource;

// A BitVector with a two-level rank index: the number of set bits before any
// position in constant time, and the position of the i-th set or clear bit
// by a short search.
//
// Blocks are 256 bits (8 words), sub-blocks one word. Block rank b counts the
// set bits before block b; sub-block rank w counts those from the start of
// word w's block up to word w. The index is valid after BuildIndex() until
// the bits change. Beside the index, and not stored, a select directory
// names the block of every 512th set and every 512th clear bit, so that
// Select searches only the blocks between two of them.
//
// File form, after the BitVector form: block count B (uint32), B block
// ranks (uint32), sub-block count S (uint32), S sub-block ranks (one byte
// each), zero bytes up to a multiple of 4. LoadMapped() uses the words and
// both index arrays where they lie in a memory resource, which must outlive
// the vector.
class RankedBitVector : public BitVector {
 public:
  static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

  RankedBitVector() = default;
  // An index the other vector owns is duplicated; one it reads in place is
  // shared.
  RankedBitVector(const RankedBitVector& other);
  RankedBitVector& operator=(const RankedBitVector&) = delete;

  void Reserve(uint32_t n);
  void Resize(uint32_t n, bool fill);
  // New zeroed index arrays for n bits: n / 256 + 1 block ranks and
  // n / 32 + 1 sub-block ranks.
  void AllocateIndex(uint32_t n);
  // Fills the index from the bits (whole words, so bits past the size in the
  // last word count too); allocates it first when it is missing or short.
  void BuildIndex();

  // The number of set bits before position p, for p up to size().
  uint32_t Rank(uint32_t p) const {
    const uint32_t below = Word(p / 32) & ((1u << (p % 32)) - 1);
    return BlockRank(p / 256) + SubBlockRank(p / 32) +
           static_cast<uint32_t>(__builtin_popcount(below));
  }

  // The position just past the i-th set (clear) bit, counting from i = 1,
  // or kNotFound when the vector has fewer; 0 for i = 0. The last bit of the
  // vector counts: a vector whose bit n - 1 is its i-th set bit selects n.
  // (Comparing the position past the bit with the size, rather than the
  // bit's own position, would lose it; the compact decision trees rely on
  // finding it.)
  uint32_t Select1(uint32_t i) const { return Select<true>(i); }
  uint32_t Select0(uint32_t i) const { return Select<false>(i); }

  bool Save(FileResource* resource) const;
  // Fails unless the resource is a memory resource, when the vector has no
  // words, or when the index is too short for the bits or longer than the
  // bytes left.
  bool LoadMapped(FileResource* resource);

  uint32_t block_count() const { return block_count_; }
  uint32_t sub_block_count() const { return sub_block_count_; }
  uint32_t BlockRank(uint32_t b) const {
    uint32_t rank;
    std::memcpy(&rank, block_ranks_ + b, sizeof(rank));
    return rank;
  }
  uint32_t SubBlockRank(uint32_t w) const { return sub_block_ranks_[w]; }

 private:
  // Select1 (Select0) for ones true (false).
  template <bool ones>
  uint32_t Select(uint32_t i) const;
  void ClearIndex();
  // The select directory from the index, whatever its content.
  void BuildSelectDirectory();
  // The number of words Select may read, and of the blocks that hold them.
  uint64_t SelectWords() const;
  uint64_t SelectBlocks(uint64_t words) const;

  uint32_t block_count_ = 0;
  const uint32_t* block_ranks_ = nullptr;
  uint32_t sub_block_count_ = 0;
  const uint8_t* sub_block_ranks_ = nullptr;
  // The vector's own index arrays; the pointers above point here unless the
  // index is read in place or shared.
  std::unique_ptr<uint32_t[]> block_storage_;
  std::unique_ptr<uint8_t[]> sub_block_storage_;
  // Entry k: the block holding set (clear) bit k * kSelectSample + 1; then
  // the last block. Each is empty (no directory) or holds two entries or
  // more.
  std::vector<uint32_t> select1_blocks_;
  std::vector<uint32_t> select0_blocks_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_RANKED_BIT_VECTOR_H_
