// Distances between two frames of 13 MFCC coefficients, as the join costs
// use them. The vector forms read the first 13 values (they must hold at
// least that many).

#ifndef ENGINE_UNIT_SELECTION_CORE_MFCC_DISTANCE_H_
#define ENGINE_UNIT_SELECTION_CORE_MFCC_DISTANCE_H_

#include <vector>

namespace speech {
namespace lyrra {

constexpr int kMfccCoefficients = 13;

// The Euclidean distance.
float MfccDistance(const float* a, const float* b);
float MfccDistance(const std::vector<float>& a, const std::vector<float>& b);

// The Euclidean distance with each difference divided by stdv[k] where
// that is positive.
float NormalisedMfccDistance(const float* a, const float* b, const float* stdv);
float NormalisedMfccDistance(const std::vector<float>& a,
                             const std::vector<float>& b,
                             const std::vector<float>& stdv);

// The normalised distance d relative to the typical join distance: 0 for
// d = 0, else |RelativeDifference(d, mean, stdv_d)|.
float MfccJoinDistance(const float* a, const float* b, const float* stdv,
                       float mean, float stdv_d);
float MfccJoinDistance(const std::vector<float>& a, const std::vector<float>& b,
                       const std::vector<float>& stdv, float mean,
                       float stdv_d);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_MFCC_DISTANCE_H_
