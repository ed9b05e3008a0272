// Gaussian PDF pools that a voice file held in memory can use in place: per
// state, one flat run of (mean, variance) float pairs, with 16-bit counts.
//
// File form (little-endian, written as it lies in memory): dimension
// (uint16), S PDF counts (uint16), then per state, PDF and dimension the
// pair (mean, variance) as two float32. The state count S is the caller's.
// The body is 2 + 2 S + 8 D (total PDFs) bytes; zero padding to a multiple
// of 4 follows it (written by the pool set, or by LosslessF0PdfPool itself,
// which then appends its voicing storage).
//
// Loaded from a memory resource the pool points into the resource's bytes
// (owns() false), which must outlive it; such pairs may sit on 2-byte
// boundaries, so values are read with memcpy.
#ifndef ENGINE_HMM_PDF_POOLS_LOSSLESS_PDF_POOL_H_
#define ENGINE_HMM_PDF_POOLS_LOSSLESS_PDF_POOL_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"
#include "engine/hmm/pdf_pools/voicing_storage.h"

namespace speech {
namespace lyrra {
namespace hmm {

class LosslessPdfPool {
 public:
  LosslessPdfPool() = default;
  LosslessPdfPool(const LosslessPdfPool&) = delete;
  LosslessPdfPool& operator=(const LosslessPdfPool&) = delete;
  ~LosslessPdfPool() { Release(); }

  // Frees what the pool owns and the state table; dimension and state
  // count keep their values.
  void Release();

  // Writes the body for `state_count` states, without padding.
  bool Save(FileResource* file, uint16_t state_count) const;
  // Reads a body written by Save; from a memory resource the counts and
  // pairs stay where they lie. False on a short read or, with one error,
  // when the counts do not fit in the bytes left.
  bool Load(FileResource* file, uint16_t state_count);
  // Lossless flattening of a standard pool: every value copied unchanged.
  // False, with an error, when a count does not fit in 16 bits.
  bool Build(const StandardPdfPool& source);
  // Same ownership, dimension, state count, counts, and pairs within
  // `tolerance`; logs the first difference.
  bool CheckEquivalent(const LosslessPdfPool& other, float tolerance) const;

  bool owns() const { return owns_; }
  uint16_t dimension() const { return dimension_; }
  uint16_t state_count() const { return state_count_; }
  const uint16_t* counts() const { return counts_; }
  uint16_t count(uint16_t state) const {
    uint16_t value;
    std::memcpy(&value, counts_ + state, sizeof(value));
    return value;
  }
  // Pair j of PDF i (from 0) of `state`.
  float Mean(uint16_t state, uint32_t pdf, uint32_t j) const {
    return Value(state, 2 * (pdf * dimension_ + j));
  }
  float Variance(uint16_t state, uint32_t pdf, uint32_t j) const {
    return Value(state, 2 * (pdf * dimension_ + j) + 1);
  }
  // Total of the per-state counts.
  uint32_t TotalPdfs() const;
  // 2 + 2 S + 8 D (total PDFs): the body Save writes.
  uint64_t BodySize() const;

 protected:
  // Replaces the contents with owned, zeroed pairs for the given counts;
  // returns state s's pairs as MutablePairs(s).
  void Allocate(uint16_t dimension, const std::vector<uint16_t>& counts);
  float* MutablePairs(uint16_t state) { return owned_pairs_[state].data(); }

 private:
  float Value(uint16_t state, uint32_t index) const {
    float value;
    std::memcpy(&value, pairs_[state] + 4 * index, sizeof(value));
    return value;
  }

  bool owns_ = true;
  uint16_t dimension_ = 0;
  uint16_t state_count_ = 0;
  // The pairs of each state, as bytes since they may be unaligned.
  std::unique_ptr<const char*[]> pairs_;
  const uint16_t* counts_ = nullptr;
  // Backing store of pairs_ and counts_ when the pool owns them.
  std::vector<std::vector<float>> owned_pairs_;
  std::vector<uint16_t> owned_counts_;
};

// The log-F0 pool: a LosslessPdfPool, its padding, then a VoicingStorage.
class LosslessF0PdfPool : public LosslessPdfPool {
 public:
  LosslessF0PdfPool() = default;

  bool Save(FileResource* file, uint16_t state_count) const;
  // Body, padding skip, voicing storage; false when either part fails.
  bool Load(FileResource* file, uint16_t state_count);
  // Bytes Save writes: padded body plus voicing storage.
  uint32_t SerializedSize() const;
  // Fills an empty pool from a standard log-F0 pool; false, with an error,
  // when its dimension, state count or PDF counts exceed 16 bits or the
  // PDFs are too many for the voicing storage.
  bool Build(const StandardF0PdfPool& source);
  bool IsEquivalent(const LosslessF0PdfPool& other, float tolerance) const;

  bool IsVoiced(uint16_t state, uint32_t pdf) const {
    return voicing_.IsVoiced(state, pdf);
  }
  const VoicingStorage& voicing() const { return voicing_; }

 private:
  VoicingStorage voicing_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_LOSSLESS_PDF_POOL_H_
