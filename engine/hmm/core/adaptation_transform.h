// Speaker adaptation of diagonal Gaussians by a block-diagonal linear
// transform A with bias b, in model space: mean' = A (mean - b) and the
// diagonal of A diag(variance) A^T (or, accurately, the reciprocals of the
// diagonal of its inverse). A block of c values is d x d with d = floor(sqrt
// c), row by row; the blocks follow each other along the diagonal and the
// dimensions after the last block have zero rows in A.

#ifndef ENGINE_HMM_CORE_ADAPTATION_TRANSFORM_H_
#define ENGINE_HMM_CORE_ADAPTATION_TRANSFORM_H_

#include <vector>

#include "engine/hmm/math/matrix.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Transforms one Gaussian in place (both arrays of its dimension). On
// failure, logged, the variances may already be changed; callers write back
// only on success.
bool TransformGaussian(const LinearTransformProto& xform,
                       bool accurate_cov_diag, std::vector<float>* means,
                       std::vector<float>* variances);
// c := A c A^T. Logs "Wrong matrix dimensions!" when the blocks do not fit.
bool TransformCovariance(const LinearTransformProto& xform, Matrix* c);
// mean := A (mean - b). Logs "Wrong bias size (...)" or "Wrong dimensions
// when applying transformation".
bool TransformMean(const LinearTransformProto& xform,
                   std::vector<float>* mean);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_ADAPTATION_TRANSFORM_H_
