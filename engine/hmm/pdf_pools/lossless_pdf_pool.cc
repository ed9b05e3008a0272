/*
 * Keeps each state's PDFs as (mean, variance) float pairs behind 16-bit per-state counts, held
 * either in owned vectors or pointing straight into a memory resource. Build fills owned storage
 * from a standard pool through Allocate. Save writes the dimension, the counts and the pair bytes
 * in that order, and Load reads the same layout back, in place when the resource is in memory. The
 * F0 variant appends zero padding to a 4-byte boundary plus voicing data, and takes its size and
 * equivalence from both parts.
 */
#include "engine/hmm/pdf_pools/lossless_pdf_pool.h"

#include <cmath>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/hmm/pdf_pools/pdf_pool_equivalence.h"
#include "engine/hmm/pdf_pools/pool_bytes.h"

namespace speech {
namespace lyrra {
namespace hmm {

// A null counts pointer makes TotalPdfs return 0, and shrink_to_fit hands the owned memory back.
void LosslessPdfPool::Release() {
  owned_pairs_.clear();
  owned_pairs_.shrink_to_fit();
  owned_counts_.clear();
  owned_counts_.shrink_to_fit();
  pairs_.reset();
  counts_ = nullptr;
}

uint32_t LosslessPdfPool::TotalPdfs() const {
  // At most 65535 states of at most 65535 PDFs each, and 65535 squared is below 2^32, so the
  // 32-bit sum cannot overflow.
  uint32_t total = 0;
  if (counts_ == nullptr) return 0;
  for (uint16_t s = 0; s < state_count_; ++s) total += count(s);
  return total;
}

// 2 bytes of dimension, 2 per state count and 8 per dimension of each PDF. Dimension 3 with states
// of 1 and 2 PDFs gives 2 + 4 + 72 = 78.
uint64_t LosslessPdfPool::BodySize() const {
  return 2 + 2 * uint64_t{state_count_} +
         8 * uint64_t{dimension_} * TotalPdfs();
}

void LosslessPdfPool::Allocate(uint16_t dimension,
                               const std::vector<uint16_t>& counts) {
  Release();
  owns_ = true;
  dimension_ = dimension;
  state_count_ = static_cast<uint16_t>(counts.size());
  owned_counts_ = counts;
  counts_ = owned_counts_.data();
  owned_pairs_.resize(counts.size());
  pairs_.reset(new const char*[counts.size() == 0 ? 1 : counts.size()]);
  for (size_t s = 0; s < counts.size(); ++s) {
    // Each state gets 2 count dimension zeroed floats, and pairs_ views them as bytes so owned and
    // in-place pools are read the same way.
    owned_pairs_[s].assign(2 * size_t{counts[s]} * dimension, 0.0f);
    pairs_[s] = reinterpret_cast<const char*>(owned_pairs_[s].data());
  }
}

bool LosslessPdfPool::Build(const StandardPdfPool& source) {
  // Every limit is gathered first, so a single error covers any of them and nothing is allocated
  // on failure.
  bool fits = source.dimension <= 0xFFFF && source.pdfs.size() <= 0xFFFF;
  std::vector<uint16_t> pdf_counts;
  for (const std::vector<Gaussian>& state : source.pdfs) {
    fits = fits && state.size() <= 0xFFFF;
    pdf_counts.push_back(static_cast<uint16_t>(state.size()));
  }
  if (!fits) {
    LYRRA_LOG_ERROR("PDF pool of dimension %u and %zu states does not fit",
                    source.dimension, source.pdfs.size());
    return false;
  }
  Allocate(static_cast<uint16_t>(source.dimension), pdf_counts);
  for (uint16_t s = 0; s < state_count(); ++s) {
    // Written Gaussian by Gaussian, with the mean before the variance in each dimension.
    float* pairs = MutablePairs(s);
    for (const Gaussian& gaussian : source.pdfs[s]) {
      for (const GaussianPair& pair : gaussian) {
        *pairs++ = pair.mean;
        *pairs++ = pair.variance;
      }
    }
  }
  return true;
}

bool LosslessPdfPool::Save(FileResource* file, uint16_t state_count) const {
  // Writes the first state_count counts and pair blocks in the order Load reads them. Empty states
  // write no pair bytes.
  if (file->Write(&dimension_, sizeof(dimension_), 1) != 1) return false;
  for (uint16_t s = 0; s < state_count; ++s) {
    const uint16_t n = count(s);
    if (file->Write(&n, sizeof(n), 1) != 1) return false;
  }
  for (uint16_t s = 0; s < state_count; ++s) {
    const int64_t bytes = 8 * int64_t{count(s)} * dimension_;
    if (bytes != 0 && file->Write(pairs_[s], 1, bytes) != bytes) return false;
  }
  return true;
}

bool LosslessPdfPool::Load(FileResource* file, uint16_t state_count) {
  Release();
  owns_ = true;
  if (ReadValues16(file, &dimension_, 1, false) != 1) return false;
  state_count_ = state_count;
  if (!FitsInResource(file, state_count, 2, "Lossless PDF pool")) {
    return false;
  }
  // A memory resource is not copied: counts_ and every pairs_ entry point into its data, and reads
  // advance by seeking.
  const bool in_place = file->IsMemoryResource();
  if (in_place) {
    owns_ = false;
    counts_ = reinterpret_cast<const uint16_t*>(file->Data());
    file->Seek(1, 2 * int64_t{state_count});
  } else {
    owned_counts_.resize(state_count);
    counts_ = owned_counts_.data();
    if (state_count != 0 &&
        ReadValues16(file, owned_counts_.data(), state_count, false) !=
            state_count) {
      return false;
    }
  }
  // The pair bytes can be bounded only once the counts are known, since their total depends on
  // them.
  if (!FitsInResource(file, TotalPdfs(), 8 * uint64_t{dimension_},
                      "Lossless PDF pool")) {
    return false;
  }
  // Value-initialised, so states not reached after a failed read hold null pointers.
  pairs_.reset(new const char*[state_count == 0 ? 1 : state_count]());
  if (!in_place) owned_pairs_.resize(state_count);
  for (uint16_t s = 0; s < state_count; ++s) {
    const int64_t values = 2 * int64_t{count(s)} * dimension_;
    if (in_place) {
      pairs_[s] = file->Data();
      // 4 bytes per float value, which skips the state's pair block.
      file->Seek(1, 4 * values);
      continue;
    }
    owned_pairs_[s].resize(values);
    pairs_[s] = reinterpret_cast<const char*>(owned_pairs_[s].data());
    if (values != 0 &&
        ReadValues32(file, owned_pairs_[s].data(), values, false) != values) {
      return false;
    }
  }
  return true;
}

bool LosslessPdfPool::CheckEquivalent(const LosslessPdfPool& other,
                                      float tolerance) const {
  // The callback compares each state's pairs in order with ComparePdf at the given tolerance.
  return CheckPoolLayout(*this, other, [&](uint16_t s) {
    for (uint32_t v = 0; v < uint32_t{count(s)} * dimension_; ++v) {
      const GaussianPair mine{Value(s, 2 * v), Value(s, 2 * v + 1)};
      const GaussianPair theirs{other.Value(s, 2 * v),
                                other.Value(s, 2 * v + 1)};
      if (!ComparePdf(mine, theirs, tolerance)) return false;
    }
    return true;
  });
}

bool LosslessF0PdfPool::Save(FileResource* file, uint16_t state_count) const {
  if (!LosslessPdfPool::Save(file, state_count)) return false;
  static const char kZeros[4] = {0, 0, 0, 0};
  // Padding puts the voicing data on a 4-byte boundary. A 78-byte body gets 2 zero bytes.
  const uint32_t padding = PaddingTo4(BodySize());
  if (padding != 0 && file->Write(kZeros, 1, padding) != padding) {
    return false;
  }
  return voicing_.Save(file);
}

bool LosslessF0PdfPool::Load(FileResource* file, uint16_t state_count) {
  if (!LosslessPdfPool::Load(file, state_count)) return false;
  // A file that ends inside the padding fails in the voicing read.
  file->Seek(1, PaddingTo4(BodySize()));
  // Voicing is read per state, sized by the counts just loaded.
  return voicing_.Load(file, counts(), state_count);
}

uint32_t LosslessF0PdfPool::SerializedSize() const {
  const uint64_t body = BodySize();
  // Mirrors what Save writes: body, padding, then voicing.
  return static_cast<uint32_t>(body + PaddingTo4(body)) +
         voicing_.SerializedSize();
}

bool LosslessF0PdfPool::Build(const StandardF0PdfPool& source) {
  if (source.dimension > 0xFFFF || source.records.size() > 0xFFFF) {
    LYRRA_LOG_ERROR("F0 pool of dimension %u and %zu states does not fit",
                    source.dimension, source.records.size());
    return false;
  }
  std::vector<uint16_t> pdf_counts;
  for (const std::vector<StandardF0Pdf>& state : source.records) {
    if (state.size() > 0xFFFF) {
      LYRRA_LOG_ERROR("F0 pool state of %zu PDFs does not fit", state.size());
      return false;
    }
    pdf_counts.push_back(static_cast<uint16_t>(state.size()));
  }
  Allocate(static_cast<uint16_t>(source.dimension), pdf_counts);
  for (uint16_t s = 0; s < state_count(); ++s) {
    float* pairs = MutablePairs(s);
    for (const StandardF0Pdf& record : source.records[s]) {
      for (const GaussianPair& pair : record.gaussian) {
        *pairs++ = pair.mean;
        *pairs++ = pair.variance;
      }
    }
  }
  // The result depends on the voicing build, which uses the same counts.
  return voicing_.Build(source.records, counts(), state_count());
}

bool LosslessF0PdfPool::IsEquivalent(const LosslessF0PdfPool& other,
                                     float tolerance) const {
  return CheckEquivalent(other, tolerance) && voicing_.Compare(other.voicing_);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
