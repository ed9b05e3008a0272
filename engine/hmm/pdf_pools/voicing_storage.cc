/*
 * Builds the voiced-bit table of a log-F0 pool from its records, or loads it from a file, after
 * turning the per-state PDF counts into running start offsets. Both Build and Load call
 * SetStateOffsets first, so the offsets and the kMaxPdfs limit are settled before any bit is set
 * or read. Load then also checks that the stored bit count matches the PDF total.
 */
#include "engine/hmm/pdf_pools/voicing_storage.h"

#include <cstring>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool VoicingStorage::SetStateOffsets(const uint16_t* counts,
                                     uint16_t state_count, uint32_t* total) {
  // A zero state count still gets a one-element array, so offsets_ is not null after this call.
  offsets_.reset(new uint16_t[state_count == 0 ? 1 : state_count]);
  uint32_t sum = 0;
  for (uint16_t s = 0; s < state_count; ++s) {
    // Each offset is the sum of the earlier counts: counts {3, 2} give offsets 0 and 3 and a total
    // of 5.
    offsets_[s] = static_cast<uint16_t>(sum);
    uint16_t count;
    // Counts used in place may sit on any 2-byte boundary of the file.
    std::memcpy(&count, counts + s, sizeof(count));
    sum += count;
  }
  *total = sum;
  // The total is kept in 32 bits, so it can reach 65536 and be refused here rather than wrap in
  // the 16-bit offsets.
  if (sum >= kMaxPdfs) {
    LYRRA_LOG_ERROR("Voicing storage: %u F0 PDFs, at most %u fit", sum,
                    kMaxPdfs - 1);
    return false;
  }
  return true;
}

bool VoicingStorage::Build(
    const std::vector<std::vector<StandardF0Pdf>>& records,
    const uint16_t* counts, uint16_t state_count) {
  uint32_t total = 0;
  if (!SetStateOffsets(counts, state_count, &total)) return false;
  bits_.Resize(total, false);
  for (uint16_t s = 0; s < state_count; ++s) {
    for (uint32_t p = 0; p < counts[s]; ++p) {
      if (records[s][p].voiced) bits_.Set(offsets_[s] + p);
    }
  }
  return true;
}

bool VoicingStorage::Load(FileResource* resource, const uint16_t* counts,
                          uint16_t state_count) {
  uint32_t total = 0;
  if (!SetStateOffsets(counts, state_count, &total)) return false;
  const bool loaded = resource->IsMemoryResource() ? bits_.LoadMapped(resource)
                                                   : bits_.Load(resource);
  if (!loaded) return false;
  if (bits_.size() != total) {
    LYRRA_LOG_ERROR("Voicing storage: %u bits for %u F0 PDFs", bits_.size(),
                    total);
    return false;
  }
  return true;
}

bool VoicingStorage::Compare(const VoicingStorage& other) const {
  if (!bits_.Equals(other.bits_)) {
    LYRRA_LOG_ERROR("Voicing differs!");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
