/*
 * Computes absolute differences, flag-chosen weightings, and relative differences divided by a
 * positive scale, else by a nonzero reference, else 0.
 */
#include "engine/unit_selection/core/shared_cost_functions.h"

#include <cmath>

namespace speech {
namespace lyrra {

float AbsDiff(float a, float b) { return std::fabs(a - b); }

float WeightedCost(float value, float weight_if_set, float weight_if_clear,
                   bool flag) {
  return value * (flag ? weight_if_set : weight_if_clear);
}

float RelativeDifference(float x, float reference, float scale) {
  if (scale > 0) return AbsDiff(x, reference) / scale;
  // With scale 0 and reference -5, x = 3 gives 8 / -5 = -1.6.
  if (reference != 0) return AbsDiff(x, reference) / reference;
  return 0;
}

}  // namespace lyrra
}  // namespace speech
