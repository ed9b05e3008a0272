// One voiced bit per log-F0 PDF of a compressed pool, with a table of where
// each state's bits begin: PDF position p of state s is bit offsets[s] + p.
//
// File form (little-endian 32-bit values): word count W (= B / 32 + 1 once
// built), bit count B, then the W words. The offsets are not stored: the
// enclosing pool rebuilds them from its per-state counts.
#ifndef ENGINE_HMM_PDF_POOLS_VOICING_STORAGE_H_
#define ENGINE_HMM_PDF_POOLS_VOICING_STORAGE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/common/core/file_resource.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {

class VoicingStorage {
 public:
  // The 16-bit offsets hold PDF totals below this.
  static constexpr uint32_t kMaxPdfs = 65536;

  VoicingStorage() = default;
  VoicingStorage(const VoicingStorage&) = delete;
  VoicingStorage& operator=(const VoicingStorage&) = delete;

  // Fills a new storage from a standard log-F0 pool whose state s holds
  // counts[s] records. False, with an error, when the PDFs number kMaxPdfs
  // or more.
  bool Build(const std::vector<std::vector<StandardF0Pdf>>& records,
             const uint16_t* counts, uint16_t state_count);
  // Rebuilds the offsets from the counts and reads the bits, in place from
  // a memory resource. False on a short read, or, with one error, when the
  // PDF total is kMaxPdfs or more or differs from the stored bit count.
  bool Load(FileResource* resource, const uint16_t* counts,
            uint16_t state_count);
  bool Save(FileResource* resource) const { return bits_.Save(resource); }
  uint32_t SerializedSize() const { return bits_.SerializedSize(); }
  // Equal bit vectors (ownership included); logs "Voicing differs!" if not.
  bool Compare(const VoicingStorage& other) const;

  bool IsVoiced(uint16_t state, uint32_t position) const {
    return bits_.Get(offsets_[state] + position);
  }

  const BitVector& bits() const { return bits_; }
  const uint16_t* offsets() const { return offsets_.get(); }

 private:
  // offsets[0] = 0, offsets[s] = offsets[s - 1] + counts[s - 1]. False when
  // the PDFs number kMaxPdfs or more; *total is their number.
  bool SetStateOffsets(const uint16_t* counts, uint16_t state_count,
                       uint32_t* total);

  std::unique_ptr<uint16_t[]> offsets_;
  BitVector bits_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_VOICING_STORAGE_H_
