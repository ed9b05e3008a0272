/*
 * Computes distances between frames of kMfccCoefficients MFCC values: the plain Euclidean
 * distance, the same with each coefficient scaled by its standard deviation, and the join distance
 * of the scaled form relative to a mean and a spread. Each vector overload hands its data()
 * pointer to the pointer form, so every vector must hold at least kMfccCoefficients values.
 */
#include "engine/unit_selection/core/mfcc_distance.h"

#include <cmath>

#include "engine/unit_selection/core/shared_cost_functions.h"

namespace speech {
namespace lyrra {

float MfccDistance(const float* a, const float* b) {
  float sum = 0.0f;
  for (int k = 0; k < kMfccCoefficients; ++k) {
    const float difference = a[k] - b[k];
    sum += difference * difference;
  }
  return std::sqrt(sum);
}

float MfccDistance(const std::vector<float>& a, const std::vector<float>& b) {
  return MfccDistance(a.data(), b.data());
}

float NormalisedMfccDistance(const float* a, const float* b,
                             const float* stdv) {
  float sum = 0.0f;
  for (int k = 0; k < kMfccCoefficients; ++k) {
    float difference = a[k] - b[k];
    // A zero or negative stdv leaves that difference unscaled, so a coefficient with no spread
    // causes no division by zero.
    if (stdv[k] > 0) difference /= stdv[k];
    sum += difference * difference;
  }
  return std::sqrt(sum);
}

float NormalisedMfccDistance(const std::vector<float>& a,
                             const std::vector<float>& b,
                             const std::vector<float>& stdv) {
  return NormalisedMfccDistance(a.data(), b.data(), stdv.data());
}

float MfccJoinDistance(const float* a, const float* b, const float* stdv,
                       float mean, float stdv_d) {
  const float d = NormalisedMfccDistance(a, b, stdv);
  // A zero distance returns 0 without calling RelativeDifference, so identical frames cost nothing
  // whatever mean and stdv_d are.
  if (d == 0.0f) return 0.0f;
  // fabs makes a distance below the mean cost as much as one equally far above it.
  return std::fabs(RelativeDifference(d, mean, stdv_d));
}

float MfccJoinDistance(const std::vector<float>& a, const std::vector<float>& b,
                       const std::vector<float>& stdv, float mean,
                       float stdv_d) {
  return MfccJoinDistance(a.data(), b.data(), stdv.data(), mean, stdv_d);
}

}  // namespace lyrra
}  // namespace speech
