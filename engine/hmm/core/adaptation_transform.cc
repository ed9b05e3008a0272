/*
 * Applies a block-diagonal linear transform with bias to one diagonal Gaussian. The variances go
 * into a diagonal matrix and come out as the diagonal of A C A^T, optionally through its inverse.
 * The mean becomes A (mean - bias). Each block's size comes from the integer square root of its
 * value count, and blocks are laid along the diagonal in order. Covariance and mean both walk the
 * blocks with a running offset.
 */
#include "engine/hmm/core/adaptation_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

int BlockDimension(const LinearTransformProto::SquareMatrixProto& block) {
  // Integer square root, so 5 values give a 2 x 2 block and the fifth value goes unread.
  int d = static_cast<int>(std::sqrt(static_cast<double>(block.vals_size())));
  // Exact for perfect squares despite rounding of the root.
  while (d * d > block.vals_size()) --d;
  while ((d + 1) * (d + 1) <= block.vals_size()) ++d;
  return d;
}

}  // namespace

bool TransformGaussian(const LinearTransformProto& xform,
                       bool accurate_cov_diag, std::vector<float>* means,
                       std::vector<float>* variances) {
  const uint32_t n = variances->size();
  Matrix c(n, n);
  for (uint32_t i = 0; i < n; ++i) c.at(i, i) = (*variances)[i];
  if (!TransformCovariance(xform, &c)) {
    LYRRA_LOG_ERROR("Failed to transform variances!");
    return false;
  }
  // Accurate mode inverts in place and takes reciprocals of the inverse's diagonal, each clamped
  // to [1e-30, 1e30]. A diagonal entry of 0 therefore gives 1e30.
  if (accurate_cov_diag && !InvertMatrix(c, &c)) {
    LYRRA_LOG_ERROR("Failed to invert covariance matrix!");
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const float v = c.at(i, i);
    (*variances)[i] =
        accurate_cov_diag ? 1 / std::min(std::max(v, 1e-30f), 1e30f) : v;
  }
  // Means are transformed last, so a variance failure leaves them unchanged. A mean failure,
  // however, comes after the variances have already been rewritten.
  if (!TransformMean(xform, means)) {
    LYRRA_LOG_ERROR("Failed to transform means!");
    return false;
  }
  return true;
}

bool TransformCovariance(const LinearTransformProto& xform, Matrix* c) {
  const uint32_t n = c->rows();
  // Checked first: a block beyond n would be placed outside A.
  uint32_t total = 0;
  // Sums the block sizes before placing anything, so an oversized set of blocks fails without
  // writing.
  for (const auto& block : xform.blocks()) total += BlockDimension(block);
  if (total > n || c->cols() != n) {
    LYRRA_LOG_ERROR("Wrong matrix dimensions!");
    return false;
  }
  Matrix a(n, n), a_transposed(n, n);
  uint32_t offset = 0;
  for (const auto& block : xform.blocks()) {
    const int d = BlockDimension(block);
    for (int r = 0; r < d; ++r) {
      for (int col = 0; col < d; ++col) {
        // Values are read row by row. The transposed copy receives each value at the swapped
        // index.
        const float value = block.vals(r * d + col);
        a.at(offset + r, offset + col) = value;
        a_transposed.at(offset + col, offset + r) = value;
      }
    }
    offset += d;
  }
  Matrix product, result;
  if (!MultiplyMatrices(a, *c, &product) ||
      !MultiplyMatrices(product, a_transposed, &result)) {
    LYRRA_LOG_ERROR("Failed to multiply matrices");
    return false;
  }
  *c = result;
  return true;
}

bool TransformMean(const LinearTransformProto& xform,
                   std::vector<float>* mean) {
  const int n = mean->size();
  if (xform.bias_size() != n) {
    LYRRA_LOG_ERROR("Wrong bias size (xform bias dim: %d, vec dim: %d)!",
                    xform.bias_size(), n);
    return false;
  }
  std::vector<float> t(n);
  // The bias is subtracted from every dimension first, and the products read from this copy
  // because the mean is overwritten block by block.
  for (int i = 0; i < n; ++i) t[i] = (*mean)[i] - xform.bias(i);
  int offset = 0;
  for (const auto& block : xform.blocks()) {
    const int d = BlockDimension(block);
    // Checked per block, so earlier blocks may already be applied when a later one fails.
    if (offset + d > n) {
      LYRRA_LOG_ERROR("Wrong dimensions when applying transformation");
      return false;
    }
    for (int r = 0; r < d; ++r) {
      float sum = 0;
      for (int col = 0; col < d; ++col) {
        sum += t[offset + col] * block.vals(r * d + col);
      }
      (*mean)[offset + r] = sum;
    }
    offset += d;
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
