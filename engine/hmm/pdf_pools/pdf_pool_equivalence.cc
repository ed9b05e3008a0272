/*
 * Implements the equivalence checks for standard, standard log-F0 and quantized pools. Both
 * standard kinds share one template: it compares dimension and state count, then state by state
 * the PDF count and each PDF's pairs through ComparePdf. Quantized pools first check layout and
 * packed indices through CheckPoolLayout, then every codebook level, and the quantized log-F0
 * check adds the voicing comparison. Failures log innermost first, so a caller's own line follows
 * the detail.
 */
#include "engine/hmm/pdf_pools/pdf_pool_equivalence.h"

#include <cstdint>

#include "engine/common/core/logger.h"
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// The (mean, variance) pairs of two Gaussians, in order.
bool CompareGaussians(const Gaussian& mine, const Gaussian& theirs,
                      float tolerance) {
  // A size mismatch logs nothing here; the caller reports it as a differing state.
  if (mine.size() != theirs.size()) return false;
  for (size_t d = 0; d < mine.size(); ++d) {
    // ComparePdf logs the differing mean or variance before the false is passed upward.
    if (!ComparePdf(mine[d], theirs[d], tolerance)) return false;
  }
  return true;
}

// The standard check over any per-state list of records; `gaussian` gives
// a record's pairs.
template <typename Record, typename GaussianOf>
bool CheckStandardPools(uint32_t dimension, uint32_t other_dimension,
                        const std::vector<std::vector<Record>>& mine,
                        const std::vector<std::vector<Record>>& theirs,
                        float tolerance, GaussianOf gaussian) {
  // The dimension is checked before anything else, so pools of different dimension never reach the
  // pair comparisons.
  if (dimension != other_dimension) {
    LYRRA_LOG_ERROR("Vector dimensions differ: %d vs %d",
                    static_cast<int>(dimension),
                    static_cast<int>(other_dimension));
    return false;
  }
  // Each outer list holds one entry per state, so this compares state counts.
  if (mine.size() != theirs.size()) {
    LYRRA_LOG_ERROR("Sizes (number of PDFs) differ: %d vs. %d",
                    static_cast<int>(mine.size()),
                    static_cast<int>(theirs.size()));
    return false;
  }
  for (size_t s = 0; s < mine.size(); ++s) {
    // A differing PDF count and differing pairs both end in the same line below. Only the pair
    // case has a ComparePdf message before it.
    bool same = mine[s].size() == theirs[s].size();
    // The loop stops at the first differing PDF, so at most one pair message is logged.
    for (size_t p = 0; same && p < mine[s].size(); ++p) {
      same = CompareGaussians(gaussian(mine[s][p]), gaussian(theirs[s][p]),
                              tolerance);
    }
    if (!same) {
      // The number in this message is the state index s.
      LYRRA_LOG_ERROR("PDFs for dimension %d differ", static_cast<int>(s));
      return false;
    }
  }
  return true;
}

}  // namespace

bool ComparePdf(const GaussianPair& mine, const GaussianPair& theirs,
                float tolerance) {
  // The mean is tested first; the variance is tested only when the mean matches, so at most one
  // message comes from each call.
  if (!WithinTolerance(mine.mean, theirs.mean, tolerance)) {
    LYRRA_LOG_ERROR(
        "PDF mismatch for means: (this %f) vs (other %f) [tolerance: %f]",
        mine.mean, theirs.mean, tolerance);
    return false;
  }
  if (!WithinTolerance(mine.variance, theirs.variance, tolerance)) {
    LYRRA_LOG_ERROR(
        "PDF mismatch for variances: (this %f) vs (other %f) [tolerance: %f]",
        mine.variance, theirs.variance, tolerance);
    return false;
  }
  return true;
}

bool StandardPdfPool::CheckEquivalent(const StandardPdfPool& other,
                                      float tolerance) const {
  // Standard pool PDFs are Gaussians themselves, so the accessor returns its argument.
  return CheckStandardPools(dimension, other.dimension, pdfs, other.pdfs,
                            tolerance,
                            [](const Gaussian& pdf) -> const Gaussian& {
                              return pdf;
                            });
}

bool StandardF0PdfPool::CheckEquivalent(const StandardF0PdfPool& other,
                                        float tolerance) const {
  // Only each record's Gaussian is compared, so the voiced flag and voiced weight never affect the
  // result.
  return CheckStandardPools(dimension, other.dimension, records,
                            other.records, tolerance,
                            [](const StandardF0Pdf& pdf) -> const Gaussian& {
                              return pdf.gaussian;
                            });
}

template <typename Index>
bool QuantizedPdfPool<Index>::CheckIndices(
    const QuantizedPdfPool& other) const {
  // The layout check covers ownership, dimension, state count and per-state PDF counts. This
  // lambda then compares every packed index and logs nothing on a difference.
  return CheckPoolLayout(*this, other, [this, &other](uint16_t s) {
    for (uint32_t p = 0; p < count(s); ++p) {
      for (uint32_t d = 0; d < dimension_; ++d) {
        if (PackedIndex(s, p, d) != other.PackedIndex(s, p, d)) return false;
      }
    }
    return true;
  });
}

template <typename Index>
bool QuantizedPdfPool<Index>::CheckEquivalent(const QuantizedPdfPool& other,
                                              float tolerance) const {
  if (!CheckIndices(other)) return false;
  // When either codebook is missing, the pools match only if both are missing. This case logs no
  // message.
  if (codebooks_ == nullptr || other.codebooks_ == nullptr) {
    return codebooks_ == other.codebooks_;
  }
  // One flat run holds every mean and variance codeword of every dimension, and Codeword reads it
  // by index i.
  const uint32_t levels =
      uint32_t{dimension_} * (kMeanCodewords + kVarianceCodewords);
  for (uint32_t i = 0; i < levels; ++i) {
    const float mine = Codeword(i);
    const float theirs = other.Codeword(i);
    if (!WithinTolerance(mine, theirs, tolerance)) {
      LYRRA_LOG_ERROR(
          "Quantized PDF codebook (id %d) mismatch: (this %f) vs (other %f) "
          "[tolerance: %f]",
          static_cast<int>(i), mine, theirs, tolerance);
      return false;
    }
  }
  return true;
}

template <typename Index>
bool QuantizedF0PdfPool<Index>::CheckEquivalent(
    const QuantizedF0PdfPool& other, float tolerance) const {
  // Voicing is compared only after indices and codebooks already match, because && stops at the
  // first false.
  return QuantizedPdfPool<Index>::CheckEquivalent(other, tolerance) &&
         voicing_.Compare(other.voicing_);
}

// These member templates are defined in this file, so each index width used elsewhere needs an
// explicit instantiation here to link.
template bool QuantizedPdfPool<uint16_t>::CheckIndices(
    const QuantizedPdfPool&) const;
template bool QuantizedPdfPool<uint8_t>::CheckIndices(
    const QuantizedPdfPool&) const;
template bool QuantizedPdfPool<uint16_t>::CheckEquivalent(
    const QuantizedPdfPool&, float) const;
template bool QuantizedPdfPool<uint8_t>::CheckEquivalent(
    const QuantizedPdfPool&, float) const;
template bool QuantizedF0PdfPool<uint16_t>::CheckEquivalent(
    const QuantizedF0PdfPool&, float) const;
template bool QuantizedF0PdfPool<uint8_t>::CheckEquivalent(
    const QuantizedF0PdfPool&, float) const;

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
