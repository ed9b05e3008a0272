// Small numeric functions that the distance code and the cost functions of
// every set share.

#ifndef ENGINE_UNIT_SELECTION_CORE_SHARED_COST_FUNCTIONS_H_
#define ENGINE_UNIT_SELECTION_CORE_SHARED_COST_FUNCTIONS_H_

namespace speech {
namespace lyrra {

// |a - b|.
float AbsDiff(float a, float b);

// value x weight_if_set when `flag`, else value x weight_if_clear.
float WeightedCost(float value, float weight_if_set, float weight_if_clear,
                   bool flag);

// |x - reference| / scale for a positive scale; else divided by the
// reference itself (so negative for a negative reference); 0 when both are
// unusable.
float RelativeDifference(float x, float reference, float scale);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_SHARED_COST_FUNCTIONS_H_
