/*
 * Trains a k-entry scalar codebook by one-dimensional Lloyd iteration and maps values to their
 * nearest entry. Train seeds the entries from evenly spaced data values. It then alternates a
 * nearest-entry assignment pass with a mean update, swapping the new means into the codebook.
 * Quantize runs the same strict nearest search as the assignment pass, so both keep the lower
 * index on a tie.
 */
#include "engine/hmm/pdf_pools/scalar_quantizer.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

void ScalarQuantizer::Train(const std::vector<float>& data, uint32_t k,
                            uint32_t max_iterations, float threshold,
                            std::vector<float>* codebook, bool verbose) {
  codebook->resize(k);
  const size_t n = data.size();
  // The stride is floor(n / k), so i * stride stays below n. For n = 4 and k = 2 it is 2, seeding
  // data[0] and data[2]; with n < k it is 0, and every entry starts at data[0].
  const size_t stride = static_cast<size_t>(
      static_cast<double>(n) / static_cast<double>(k));
  for (uint32_t i = 0; i < k; ++i) (*codebook)[i] = data[i * stride];

  std::vector<uint32_t> assigned(n);
  std::vector<uint32_t> counts(k);
  std::vector<float> sums(k);
  float previous_error = FLT_MAX;
  uint32_t updates = 0;
  float error = 0.0f;
  while (true) {
    std::fill(counts.begin(), counts.end(), 0);
    std::fill(sums.begin(), sums.end(), 0.0f);
    float total = 0.0f;
    for (size_t x = 0; x < n; ++x) {
      float best = FLT_MAX;
      uint32_t chosen = 0;
      for (uint32_t e = 0; e < k; ++e) {
        const float distance = std::fabs(data[x] - (*codebook)[e]);
        if (distance < best) {
          best = distance;
          chosen = e;
        }
      }
      assigned[x] = chosen;
      total += best;
      ++counts[chosen];
    }
    for (size_t x = 0; x < n; ++x) sums[assigned[x]] += data[x];
    error = total / static_cast<float>(n);
    for (uint32_t e = 0; e < k; ++e) {
      // An entry that drew no points keeps a sum of 0, so after the swap it sits at 0.
      if (counts[e] > 0) sums[e] /= static_cast<float>(counts[e]);
    }
    // An error of 0 makes the change infinite or NaN: training then runs to
    // the maximum.
    if (std::fabs((previous_error - error) / error) < threshold ||
        updates > max_iterations) {
      // The break comes before the swap, so the codebook keeps the entries this pass was measured
      // against.
      break;
    }
    // The swap hands the old entries to `sums`, which the next pass zeroes before reuse.
    codebook->swap(sums);
    ++updates;
    previous_error = error;
  }
  // The logged value is the square root of the last mean absolute error.
  if (verbose) LYRRA_LOG_INFO("Done. rmqe: %f", std::sqrt(error));
}

uint32_t ScalarQuantizer::Quantize(const std::vector<float>& codebook,
                                   float value, float* out) {
  float best = FLT_MAX;
  uint32_t index = 0;
  // A NaN value gives NaN distances, which never compare below `best`, so index 0 is kept.
  for (uint32_t k = 0; k < codebook.size(); ++k) {
    const float distance = std::fabs(codebook[k] - value);
    if (distance < best) {
      best = distance;
      index = k;
    }
  }
  *out = codebook[index];
  return index;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
