// Equivalence of PDF pools within an absolute tolerance, for comparing a
// voice with a converted or re-saved copy of itself. Every check stops at
// the first difference, logs it (this pool's value first) and returns
// false; the pool-set check in pdf_pools.h adds the stream's line.

#ifndef ENGINE_HMM_PDF_POOLS_PDF_POOL_EQUIVALENCE_H_
#define ENGINE_HMM_PDF_POOLS_PDF_POOL_EQUIVALENCE_H_

#include <cmath>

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

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_PDF_POOL_EQUIVALENCE_H_
