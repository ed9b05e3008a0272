// Uncompressed pools of Gaussian PDFs, indexed by emitting state and PDF
// position (a tree leaf index i addresses position i - 1).
//
// File forms (little-endian 32-bit values, no padding):
//   regular:  D, S PDF counts, then per state and PDF: D means, D variances.
//   duration: K, then per PDF p: the means of states 0..S-1, then their
//             variances (dimension 1, K PDFs in every state).
//   log F0, per dimension: D, S counts, then per state, PDF and dimension:
//             mean, variance, voiced weight, unvoiced weight.
//   log F0, GTD: D (must be 3), S counts, then per state and PDF: three
//             means, three variances, weight A (unused) and weight B.
#ifndef ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOL_H_
#define ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOL_H_

#include <cstdint>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {
namespace hmm {

struct GaussianPair {
  float mean = 0.0f;
  float variance = 0.0f;
};

// One (mean, variance) pair per dimension.
using Gaussian = std::vector<GaussianPair>;

class StandardPdfPool {
 public:
  StandardPdfPool() = default;

  // Reads the duration form when `duration` is set, else the regular form.
  // False on a short read or on counts the bytes left cannot hold (one
  // error logged for the latter); the pool may then be partly filled.
  bool Load(FileResource* resource, uint32_t state_count, bool duration);
  // Writes the form Load reads; false at the first value not written. The
  // duration form takes K from state 0.
  bool Save(FileResource* resource, uint32_t state_count, bool duration) const;
  // Same dimension, state count, PDF counts, and pairs within `tolerance`
  // (pdf_pool_equivalence.cc); logs the first difference.
  bool CheckEquivalent(const StandardPdfPool& other, float tolerance) const;

  // pdfs[state][position]; every Gaussian has `dimension` pairs.
  std::vector<std::vector<Gaussian>> pdfs;
  uint32_t dimension = 0;

 private:
  bool LoadRegular(FileResource* resource, uint32_t state_count);
  bool LoadDuration(FileResource* resource, uint32_t state_count);
};

struct StandardF0Pdf {
  Gaussian gaussian;
  bool voiced = false;
  // Weight of the voiced space of dimension 0 (0 for the GTD form).
  float voiced_weight = 0.0f;
};

class StandardF0PdfPool {
 public:
  StandardF0PdfPool() = default;

  // `gtd` is the voice's F0 GTD flag. False on a short read, on weights
  // outside [0, 1] or not summing to 1 +- 0.01, on a GTD dimension other
  // than 3 ("hmm: Expecting GTD F0 distribution") or on counts the bytes
  // left cannot hold.
  bool Load(FileResource* resource, uint32_t state_count, bool gtd);
  // Writes the form the pool was read in: the per-dimension form with exact
  // 1/0 weights, or the GTD form for a pool loaded as GTD.
  bool Save(FileResource* resource, uint32_t state_count) const;
  // As StandardPdfPool::CheckEquivalent, over the pairs only: voicing and
  // weights are not compared.
  bool CheckEquivalent(const StandardF0PdfPool& other, float tolerance) const;

  // records[state][position].
  std::vector<std::vector<StandardF0Pdf>> records;
  uint32_t dimension = 0;
  // Set by a GTD load; Save then writes the GTD form.
  bool gtd = false;

 private:
  bool ReadGtdRecords(FileResource* resource,
                      const std::vector<uint32_t>& counts);
  bool ReadPerDimensionRecords(FileResource* resource,
                               const std::vector<uint32_t>& counts);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOL_H_
