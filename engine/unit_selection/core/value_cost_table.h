// ValueCostTable: the target cost of each pair of values of a categorical
// feature (target value against candidate value), read from a parameter
// subtree and looked up by the values' codes in the feature's map.
//
// Subtree:
//   scale 2 ;                      the factor of every cost
//   sub.default 70 ;               optional: the cost of unlisted pairs
//   sub.stop_fricative 3 ;         target "stop" against "fricative"
// A key's target is its text before the first '_', the candidate the rest.

#ifndef ENGINE_UNIT_SELECTION_CORE_VALUE_COST_TABLE_H_
#define ENGINE_UNIT_SELECTION_CORE_VALUE_COST_TABLE_H_

#include <Eigen/Dense>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/bidirectional_map.h"

namespace speech {
namespace lyrra {

struct ValueCostTable {
  // 0 for equal codes; `default_cost` for a code outside the table (255
  // stands for a value the map lacked); else the pair's cost x `scale`.
  float ScaledDistance(short target, short candidate) const {
    if (target == candidate) return 0.0f;
    const Eigen::Index n = costs.rows();
    if (target < 0 || candidate < 0 || target >= n || candidate >= n) {
      return default_cost;
    }
    return costs(target, candidate) * scale;
  }

  float scale = 0.0f;
  // What the compact voices start with.
  float default_cost = 70.0f;
  // Row: the target's code; column: the candidate's.
  Eigen::MatrixXf costs;
};

// Fills `table` from `subtree`: n x n costs (n the map's size) at the
// default, then every listed pair. A value the map lacks leaves its entry
// out (the map logs it, except for "-1"). False, with "Feature '%s' not
// defined!" at error level, when "scale" or "sub" is missing.
bool ReadFeatureValueCosts(ValueCostTable* table, const TreeMap& subtree,
                           const BidirectionalMap<short>& map);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_VALUE_COST_TABLE_H_
