// The dimension of a PDF pool of any kind: the standard pools keep it in a
// field, the compressed ones behind an accessor.
#ifndef ENGINE_HMM_PDF_POOLS_POOL_DIMENSION_H_
#define ENGINE_HMM_PDF_POOLS_POOL_DIMENSION_H_

#include "engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"

namespace speech {
namespace lyrra {
namespace hmm {

inline int PoolDimension(const StandardPdfPool& pool) { return pool.dimension; }
inline int PoolDimension(const LosslessPdfPool& pool) {
  return pool.dimension();
}
template <typename Index>
int PoolDimension(const QuantizedPdfPool<Index>& pool) {
  return pool.dimension();
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_POOL_DIMENSION_H_
