// Gaussian PDF pools with per-dimension scalar codebooks: each (PDF,
// dimension) keeps one packed index of its mean and variance codewords.
// Index is uint16_t (256 mean and 256 variance codewords, mean << 8 |
// variance) or uint8_t (32 and 8 codewords, mean << 3 | variance).
//
// File form (little-endian): dimension D (uint16), S PDF counts (uint16),
// the indices (per state, PDF and dimension), zero bytes to a multiple of
// 4, then D x Km mean codewords and D x Kv variance codewords (float32).
// The log-F0 pool appends its voicing storage. Loaded from a memory
// resource the pool uses the bytes in place (owns() false).
#ifndef ENGINE_HMM_PDF_POOLS_QUANTIZED_PDF_POOL_H_
#define ENGINE_HMM_PDF_POOLS_QUANTIZED_PDF_POOL_H_

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/common/core/file_resource.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"
#include "engine/hmm/pdf_pools/voicing_storage.h"

namespace speech {
namespace lyrra {
namespace hmm {

template <typename Index>
class QuantizedPdfPool {
 public:
  static constexpr uint32_t kMeanCodewords = sizeof(Index) == 2 ? 256 : 32;
  static constexpr uint32_t kVarianceCodewords = sizeof(Index) == 2 ? 256 : 8;
  static constexpr int kVarianceBits = sizeof(Index) == 2 ? 8 : 3;

  QuantizedPdfPool() = default;
  QuantizedPdfPool(const QuantizedPdfPool&) = delete;
  QuantizedPdfPool& operator=(const QuantizedPdfPool&) = delete;

  // Trains the codebooks on the source's values and packs every mean and
  // variance. False, with an error, when a count does not fit in 16 bits.
  bool Encode(const StandardPdfPool& source);
  // Writes the file form for `state_count` states and logs its size.
  bool Save(FileResource* file, uint16_t state_count) const;
  // Reads the file form; false on a short read or, with one error, on
  // counts the bytes left cannot hold.
  bool Load(FileResource* file, uint16_t state_count);
  // Bytes Save writes.
  uint32_t SerializedSize() const;
  // Same ownership, dimension, state count, PDF counts and packed indices;
  // logs a differing count, not a differing index.
  bool CheckIndices(const QuantizedPdfPool& other) const;
  // CheckIndices, then every codebook level within `tolerance`, logged.
  bool CheckEquivalent(const QuantizedPdfPool& other, float tolerance) const;

  bool owns() const { return owns_; }
  uint16_t dimension() const { return dimension_; }
  uint16_t state_count() const { return state_count_; }
  uint16_t count(uint16_t state) const { return Load16(counts_ + 2 * state); }
  Index PackedIndex(uint16_t state, uint32_t pdf, uint32_t d) const {
    Index value;
    std::memcpy(&value, indices_[state] + sizeof(Index) * (pdf * dimension_ + d),
                sizeof(value));
    return value;
  }
  float Mean(uint16_t state, uint32_t pdf, uint32_t d) const {
    return Codeword(d * kMeanCodewords +
                    (PackedIndex(state, pdf, d) >> kVarianceBits));
  }
  float Variance(uint16_t state, uint32_t pdf, uint32_t d) const {
    return Codeword(dimension_ * kMeanCodewords + d * kVarianceCodewords +
                    (PackedIndex(state, pdf, d) & ((1 << kVarianceBits) - 1)));
  }
  uint32_t TotalPdfs() const;

 protected:
  // Encode's work, over the Gaussians of each state.
  bool EncodeGaussians(uint32_t dimension,
                       const std::vector<std::vector<const Gaussian*>>& states);
  // Bytes of the dimension, counts, indices and padding.
  uint64_t IndexBlockSize() const;

 private:
  static uint16_t Load16(const char* at) {
    uint16_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
  }
  float Codeword(uint32_t i) const {
    float value;
    std::memcpy(&value, codebooks_ + 4 * size_t{i}, sizeof(value));
    return value;
  }
  // Points the tables at the owned storage.
  void PointAtOwned();

  bool owns_ = true;
  uint16_t dimension_ = 0;
  uint16_t state_count_ = 0;
  // Counts, indices of each state and the codebooks (means then
  // variances), as bytes since in-place data need not be aligned.
  const char* counts_ = nullptr;
  std::vector<const char*> indices_;
  const char* codebooks_ = nullptr;
  std::vector<uint16_t> owned_counts_;
  std::vector<std::vector<Index>> owned_indices_;
  std::vector<float> owned_codebooks_;
};

template <typename Index>
class QuantizedF0PdfPool : public QuantizedPdfPool<Index> {
 public:
  // Encodes the records' Gaussians, then builds the voicing storage.
  bool Encode(const StandardF0PdfPool& source);
  // The pool, its voicing storage, then padding to 4 bytes (never any).
  bool Save(FileResource* file, uint16_t state_count) const;
  bool Load(FileResource* file, uint16_t state_count);
  uint32_t SerializedSize() const;
  // The pool part's check, then the voicing bits ("Voicing differs!").
  bool CheckEquivalent(const QuantizedF0PdfPool& other, float tolerance) const;

  bool IsVoiced(uint16_t state, uint32_t pdf) const {
    return voicing_.IsVoiced(state, pdf);
  }
  const VoicingStorage& voicing() const { return voicing_; }

 private:
  VoicingStorage voicing_;
};

extern template class QuantizedPdfPool<uint16_t>;
extern template class QuantizedPdfPool<uint8_t>;
extern template class QuantizedF0PdfPool<uint16_t>;
extern template class QuantizedF0PdfPool<uint8_t>;

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_QUANTIZED_PDF_POOL_H_
