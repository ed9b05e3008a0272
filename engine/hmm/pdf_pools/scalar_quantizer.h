// Trains a codebook of K scalars for a set of floats (one-dimensional Lloyd
// iteration: nearest entry by absolute distance, stopped on the relative
// change of the mean absolute error) and maps values to their nearest
// entry.
#ifndef ENGINE_HMM_PDF_POOLS_SCALAR_QUANTIZER_H_
#define ENGINE_HMM_PDF_POOLS_SCALAR_QUANTIZER_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {
namespace hmm {

class ScalarQuantizer {
 public:
  // Resizes `codebook` to k entries and trains it on `data` (at least one
  // value; k at least 1). Starts from every (N / k)-th value, and stops when
  // the error changes by less than `threshold` relative to itself or after
  // max_iterations + 1 updates. With `verbose`, logs "Done. rmqe: %f".
  static void Train(const std::vector<float>& data, uint32_t k,
                    uint32_t max_iterations, float threshold,
                    std::vector<float>* codebook, bool verbose);
  // Index of the entry nearest to `value` (the lower one on a tie, 0 for a
  // value at no finite distance); stores that entry in *out.
  static uint32_t Quantize(const std::vector<float>& codebook, float value,
                           float* out);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_SCALAR_QUANTIZER_H_
