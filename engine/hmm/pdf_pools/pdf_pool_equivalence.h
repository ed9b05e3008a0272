// Equivalence of PDF pools within an absolute tolerance, for comparing a
// voice with a converted or re-saved copy of itself. Every check stops at
// the first difference, logs it (this pool's value first) and returns
// false; the pool-set check in pdf_pool_set.h adds the stream's line.

#ifndef ENGINE_HMM_PDF_POOLS_PDF_POOL_EQUIVALENCE_H_
#define ENGINE_HMM_PDF_POOLS_PDF_POOL_EQUIVALENCE_H_

#include <cmath>
#include <cstdint>

#include "engine/common/core/logger.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Whether two values match: equal, both NaN, or at most `tolerance` apart.
// A NaN against a number is a difference, so that a broken value is found.
inline bool WithinTolerance(float mine, float theirs, float tolerance) {
  if (std::isnan(mine) || std::isnan(theirs)) {
    return std::isnan(mine) && std::isnan(theirs);
  }
  return mine == theirs || std::fabs(mine - theirs) <= tolerance;
}

// The mean, then the variance; logs the first that differs.
bool ComparePdf(const GaussianPair& mine, const GaussianPair& theirs,
                float tolerance);

// The layout of two pools of per-state PDF lists (owns(), dimension(),
// state_count(), count(s)): owner, dimension and state count, then state
// by state the PDF count followed by `same_state(s)`, which logs its own
// difference.
template <typename Pool, typename SameState>
bool CheckPoolLayout(const Pool& mine, const Pool& theirs,
                     SameState same_state) {
  if (mine.owns() != theirs.owns()) {
    LYRRA_LOG_ERROR("Memory owner mismatch!");
    return false;
  }
  if (mine.dimension() != theirs.dimension()) {
    LYRRA_LOG_ERROR("Dimensions mismatch: (this %d) vs (other %d)",
                    mine.dimension(), theirs.dimension());
    return false;
  }
  if (mine.state_count() != theirs.state_count()) {
    LYRRA_LOG_ERROR("Number of states mismatch: (this %d) vs (other %d)",
                    mine.state_count(), theirs.state_count());
    return false;
  }
  for (uint16_t s = 0; s < mine.state_count(); ++s) {
    if (mine.count(s) != theirs.count(s)) {
      LYRRA_LOG_ERROR(
          "Number of PDFs for state %d mismatch: (this %d) vs (other %d)", s,
          mine.count(s), theirs.count(s));
      return false;
    }
    if (!same_state(s)) return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_PDF_POOL_EQUIVALENCE_H_
