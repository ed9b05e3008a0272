// Reads of every value of a loaded pool, for the fuzz targets of this
// folder: whatever a damaged file that loads holds, each read must stay
// inside the pool's bytes.
#ifndef ENGINE_HMM_PDF_POOLS_POOL_TEST_READS_H_
#define ENGINE_HMM_PDF_POOLS_POOL_TEST_READS_H_

#include <cstdint>

namespace speech {
namespace lyrra {
namespace hmm {

// The sum of every mean and variance of a pool of per-state PDF lists
// (state_count(), count(s), dimension(), Mean(), Variance()).
template <typename Pool>
float SumOfValues(const Pool& pool) {
  float sum = 0.0f;
  for (uint16_t s = 0; s < pool.state_count(); ++s) {
    for (uint32_t p = 0; p < pool.count(s); ++p) {
      for (uint32_t d = 0; d < pool.dimension(); ++d) {
        sum += pool.Mean(s, p, d) + pool.Variance(s, p, d);
      }
    }
  }
  return sum;
}

// The number of voiced PDFs of a log-F0 pool (IsVoiced()).
template <typename Pool>
uint32_t VoicedCount(const Pool& pool) {
  uint32_t voiced = 0;
  for (uint16_t s = 0; s < pool.state_count(); ++s) {
    for (uint32_t p = 0; p < pool.count(s); ++p) voiced += pool.IsVoiced(s, p);
  }
  return voiced;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_POOL_TEST_READS_H_
