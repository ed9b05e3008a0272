/*
 * Builds, writes and reads Gaussian PDF pools whose means and variances are replaced by codeword
 * numbers. Encode gathers pointers to each state's Gaussians, and EncodeGaussians trains one mean
 * codebook and one variance codebook per dimension with ScalarQuantizer, then packs both codeword
 * numbers of each value into one Index. Save writes the dimension, the counts, the indices, zero
 * padding and the codebooks in that order, and Load reads the same layout after checking that the
 * bytes left can hold it. From a memory resource, Load points counts_, indices_ and codebooks_
 * into the resource's bytes; otherwise it copies into the owned vectors and points at those. The
 * F0 variant runs each base step first and then handles its voicing storage, which follows the
 * pool in the file.
 */
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/hmm/pdf_pools/pool_bytes.h"
#include "engine/hmm/pdf_pools/scalar_quantizer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Passed to every ScalarQuantizer::Train call below.
constexpr uint32_t kMaxIterations = 100;
constexpr float kThreshold = 0.000001f;
// Zero bytes that Save writes as padding before the codebooks.
const char kZeros[4] = {0, 0, 0, 0};

}  // namespace

// Returns 0 until Encode or Load has set counts_, because count() reads through that pointer. The
// uint32 sum cannot overflow, since 65535 states of at most 65535 PDFs each total less than 2^32.
template <typename Index>
uint32_t QuantizedPdfPool<Index>::TotalPdfs() const {
  uint32_t total = 0;
  if (counts_ == nullptr) return 0;
  for (uint16_t s = 0; s < state_count_; ++s) total += count(s);
  return total;
}

// Example: dimension 2 with counts {1,2,1} and uint16 indices gives 2 + 6 + 4*2*2 = 24 bytes,
// already a multiple of 4. With uint8 indices and counts {1,2,2} it gives 2 + 6 + 10 = 18 bytes,
// padded by 2 to 20.
template <typename Index>
uint64_t QuantizedPdfPool<Index>::IndexBlockSize() const {
  const uint64_t n = 2 + 2 * uint64_t{state_count_} +
                     uint64_t{TotalPdfs()} * dimension_ * sizeof(Index);
  return n + PaddingTo4(n);
}

// Adds 4 bytes for each of the D x (Km + Kv) codewords. For the uint16 example above that is 24 +
// 4*2*512 = 4120.
template <typename Index>
uint32_t QuantizedPdfPool<Index>::SerializedSize() const {
  return static_cast<uint32_t>(
      IndexBlockSize() +
      4 * uint64_t{dimension_} * (kMeanCodewords + kVarianceCodewords));
}

// Must run after the owned vectors have their final sizes, because resizing a vector moves its
// storage and would leave these pointers stale.
template <typename Index>
void QuantizedPdfPool<Index>::PointAtOwned() {
  owns_ = true;
  counts_ = reinterpret_cast<const char*>(owned_counts_.data());
  indices_.resize(owned_indices_.size());
  for (size_t s = 0; s < owned_indices_.size(); ++s) {
    indices_[s] = reinterpret_cast<const char*>(owned_indices_[s].data());
  }
  codebooks_ = reinterpret_cast<const char*>(owned_codebooks_.data());
}

template <typename Index>
bool QuantizedPdfPool<Index>::Encode(const StandardPdfPool& source) {
  std::vector<std::vector<const Gaussian*>> states(source.pdfs.size());
  for (size_t s = 0; s < source.pdfs.size(); ++s) {
    for (const Gaussian& gaussian : source.pdfs[s]) {
      states[s].push_back(&gaussian);
    }
  }
  return EncodeGaussians(source.dimension, states);
}

template <typename Index>
bool QuantizedPdfPool<Index>::EncodeGaussians(
    uint32_t dimension,
    const std::vector<std::vector<const Gaussian*>>& states) {
  // The dimension, the state count and every PDF count are stored as uint16, so each must be at
  // most 0xFFFF.
  bool fits = dimension <= 0xFFFF && states.size() <= 0xFFFF;
  for (const auto& state : states) fits = fits && state.size() <= 0xFFFF;
  if (!fits) {
    LYRRA_LOG_ERROR("PDF pool too large to quantize (dimension %u, %zu "
                    "states)",
                    dimension, states.size());
    return false;
  }
  dimension_ = static_cast<uint16_t>(dimension);
  state_count_ = static_cast<uint16_t>(states.size());
  // A pool of dimension 0 gets no codebooks.
  owned_codebooks_.assign(
      size_t{dimension_} * (kMeanCodewords + kVarianceCodewords), 0.0f);
  LYRRA_LOG_INFO("[quantization]>>> preparing PDFs ...");
  LYRRA_LOG_INFO("\t %d states, %d components ...", state_count_,
                 dimension_);
  owned_counts_.clear();
  owned_indices_.assign(states.size(), {});
  uint32_t total = 0;
  // Each state's indices are laid out PDF by PDF: PDF p, dimension d sits at p*D + d. They stay
  // zero until that dimension is trained.
  for (size_t s = 0; s < states.size(); ++s) {
    owned_counts_.push_back(static_cast<uint16_t>(states[s].size()));
    owned_indices_[s].resize(states[s].size() * dimension_);
    total += static_cast<uint32_t>(states[s].size());
  }
  LYRRA_LOG_INFO("\t total: %d means and variances for each dimension ...",
                 total);
  LogAtLevel(kLogLevelInfo, "\t codebook sizes: mean: %d, var: %d",
             kMeanCodewords, kVarianceCodewords);
  // Too few values only gives a warning; training still runs with the full codebook size.
  if (total < kMeanCodewords) {
    LYRRA_LOG_WARNING("means: Too many clusters (%d) for the dataset of size "
                      "%d",
                      kMeanCodewords, total);
  }
  if (total < kVarianceCodewords) {
    LYRRA_LOG_WARNING("vars: Too many clusters (%d) for the dataset of size "
                      "%d",
                      kVarianceCodewords, total);
  }
  // Set before the early return, so that a pool with no PDFs still has valid pointers for count()
  // and Save.
  PointAtOwned();
  if (total == 0) return true;

  std::vector<float> means(total);
  std::vector<float> variances(total);
  std::vector<float> mean_codebook;
  std::vector<float> variance_codebook;
  // For each dimension, gathers that dimension's values from all PDFs in state order and trains
  // both codebooks. It then quantizes every value against the codebooks just trained.
  for (uint32_t d = 0; d < dimension_; ++d) {
    size_t i = 0;
    for (const auto& state : states) {
      for (const Gaussian* gaussian : state) {
        means[i] = (*gaussian)[d].mean;
        variances[i++] = (*gaussian)[d].variance;
      }
    }
    ScalarQuantizer::Train(means, kMeanCodewords, kMaxIterations, kThreshold,
                           &mean_codebook, false);
    ScalarQuantizer::Train(variances, kVarianceCodewords, kMaxIterations,
                           kThreshold, &variance_codebook, false);
    // Mean codebooks for all dimensions come first and variance codebooks after them. This is the
    // offset scheme that Mean() and Variance() read back.
    std::copy(mean_codebook.begin(), mean_codebook.end(),
              owned_codebooks_.begin() + d * kMeanCodewords);
    std::copy(variance_codebook.begin(), variance_codebook.end(),
              owned_codebooks_.begin() + dimension_ * kMeanCodewords +
                  d * kVarianceCodewords);
    for (size_t s = 0; s < states.size(); ++s) {
      for (size_t p = 0; p < states[s].size(); ++p) {
        float unused;
        const uint32_t m = ScalarQuantizer::Quantize(
            mean_codebook, (*states[s][p])[d].mean, &unused);
        const uint32_t w = ScalarQuantizer::Quantize(
            variance_codebook, (*states[s][p])[d].variance, &unused);
        // The mean code goes in the high bits and the variance code in the low kVarianceBits.
        // Example with uint8: m = 22 and w = 5 give 22 << 3 | 5 = 0xB5.
        owned_indices_[s][p * dimension_ + d] =
            static_cast<Index>((m << kVarianceBits) | w);
      }
    }
  }
  return true;
}

// count(s) and indices_[s] are read for every s below the argument, so it must not exceed the
// pool's own state count.
template <typename Index>
bool QuantizedPdfPool<Index>::Save(FileResource* file,
                                   uint16_t state_count) const {
  if (file->Write(&dimension_, 2, 1) != 1) return false;
  for (uint16_t s = 0; s < state_count; ++s) {
    const uint16_t n = count(s);
    if (file->Write(&n, 2, 1) != 1) return false;
  }
  // Counts the bytes written so far, so that the padding places the codebooks at a multiple of 4
  // from the pool's start.
  uint64_t written = 2 + 2 * uint64_t{state_count};
  for (uint16_t s = 0; s < state_count; ++s) {
    const int64_t values = int64_t{count(s)} * dimension_;
    // Skips states with no values, whose pointer may come from an empty vector.
    if (values != 0 &&
        file->Write(indices_[s], sizeof(Index), values) != values) {
      return false;
    }
    written += values * sizeof(Index);
  }
  const uint32_t padding = PaddingTo4(written);
  if (padding != 0 && file->Write(kZeros, 1, padding) != padding) {
    return false;
  }
  const int64_t codewords =
      int64_t{dimension_} * (kMeanCodewords + kVarianceCodewords);
  if (codewords != 0 && file->Write(codebooks_, 4, codewords) != codewords) {
    return false;
  }
  LYRRA_LOG_INFO("[pdf pool]\tEncoded in %d bytes.",
                 static_cast<int>(SerializedSize()));
  return true;
}

// Clears everything first, so no table or pointer from an earlier Encode or Load survives into
// this one.
template <typename Index>
bool QuantizedPdfPool<Index>::Load(FileResource* file, uint16_t state_count) {
  owned_counts_.clear();
  owned_indices_.clear();
  owned_codebooks_.clear();
  indices_.clear();
  counts_ = nullptr;
  codebooks_ = nullptr;
  // A memory resource's bytes are used in place; any other resource is copied into the owned
  // vectors.
  owns_ = !file->IsMemoryResource();
  state_count_ = state_count;
  if (ReadValues16(file, &dimension_, 1, false) != 1) return false;
  // Fails with one error when fewer than 2*S bytes remain, before anything is sized by S.
  if (!FitsInResource(file, state_count, 2, "Quantized PDF pool")) {
    return false;
  }
  if (owns_) {
    owned_counts_.resize(state_count);
    counts_ = reinterpret_cast<const char*>(owned_counts_.data());
    if (state_count != 0 &&
        ReadValues16(file, owned_counts_.data(), state_count, false) !=
            state_count) {
      return false;
    }
  } else {
    // Borrows the counts at the current offset, then skips past them.
    counts_ = file->Data();
    file->Seek(1, 2 * int64_t{state_count});
  }
  // With the counts known, everything left can be checked in one comparison. For dimension 2,
  // counts {1,2,1} and uint16 indices, 16 + 0 + 4096 = 4112 bytes must remain.
  const uint64_t total = TotalPdfs();
  const uint64_t codebook_bytes =
      4 * uint64_t{dimension_} * (kMeanCodewords + kVarianceCodewords);
  const uint64_t index_bytes = total * dimension_ * sizeof(Index);
  const uint32_t padding =
      PaddingTo4(2 + 2 * uint64_t{state_count} + index_bytes);
  if (!FitsInResource(file, 1, index_bytes + padding + codebook_bytes,
                      "Quantized PDF pool")) {
    return false;
  }
  indices_.resize(state_count);
  if (owns_) owned_indices_.resize(state_count);
  for (uint16_t s = 0; s < state_count; ++s) {
    const int64_t values = int64_t{count(s)} * dimension_;
    // In place, each state's pointer is taken at the current offset before skipping its bytes.
    // Alignment does not matter because PackedIndex copies by memcpy.
    if (!owns_) {
      indices_[s] = file->Data();
      file->Seek(1, values * sizeof(Index));
      continue;
    }
    owned_indices_[s].resize(values);
    indices_[s] = reinterpret_cast<const char*>(owned_indices_[s].data());
    if (values != 0 &&
        file->Read(owned_indices_[s].data(), sizeof(Index), values) != values) {
      return false;
    }
  }
  // The size check above already counted these padding bytes.
  file->Seek(1, padding);
  const int64_t codewords = static_cast<int64_t>(codebook_bytes / 4);
  if (!owns_) {
    codebooks_ = file->Data();
    // Leaves the resource at the pool's end, where the F0 voicing storage begins.
    return file->Seek(1, 4 * codewords);
  }
  owned_codebooks_.resize(codewords);
  codebooks_ = reinterpret_cast<const char*>(owned_codebooks_.data());
  // A pool of dimension 0 has no codewords and succeeds without reading.
  return codewords == 0 ||
         ReadValues32(file, owned_codebooks_.data(), codewords, false) ==
             codewords;
}

template <typename Index>
bool QuantizedF0PdfPool<Index>::Encode(const StandardF0PdfPool& source) {
  std::vector<std::vector<const Gaussian*>> states(source.records.size());
  for (size_t s = 0; s < source.records.size(); ++s) {
    for (const StandardF0Pdf& record : source.records[s]) {
      states[s].push_back(&record.gaussian);
    }
  }
  // The counts are copied out of the base pool so that voicing_.Build sees the same per-state
  // layout.
  if (!this->EncodeGaussians(source.dimension, states)) return false;
  std::vector<uint16_t> counts;
  for (uint16_t s = 0; s < this->state_count(); ++s) {
    counts.push_back(this->count(s));
  }
  return voicing_.Build(source.records, counts.data(), this->state_count());
}

template <typename Index>
bool QuantizedF0PdfPool<Index>::Save(FileResource* file,
                                     uint16_t state_count) const {
  if (!QuantizedPdfPool<Index>::Save(file, state_count)) return false;
  LYRRA_LOG_INFO(
      "[pdf pool]\t(F0 pdf) Encoded in %d bytes (voicing and regular pool).",
      static_cast<int>(SerializedSize()));
  return voicing_.Save(file);
}

template <typename Index>
bool QuantizedF0PdfPool<Index>::Load(FileResource* file,
                                     uint16_t state_count) {
  // Voicing is loaded second because it follows the codebooks in the file and needs the PDF
  // counts.
  if (!QuantizedPdfPool<Index>::Load(file, state_count)) return false;
  // Counts in place may be unaligned: the storage copies them by memcpy.
  std::vector<uint16_t> counts;
  for (uint16_t s = 0; s < state_count; ++s) counts.push_back(this->count(s));
  return voicing_.Load(file, counts.data(), state_count);
}

template <typename Index>
uint32_t QuantizedF0PdfPool<Index>::SerializedSize() const {
  return QuantizedPdfPool<Index>::SerializedSize() + voicing_.SerializedSize();
}

// These match the extern declarations in the header, so other files link against these instances.
template class QuantizedPdfPool<uint16_t>;
template class QuantizedPdfPool<uint8_t>;
template class QuantizedF0PdfPool<uint16_t>;
template class QuantizedF0PdfPool<uint8_t>;

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
