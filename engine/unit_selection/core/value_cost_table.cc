/*
 * Reads a ValueCostTable from a subtree in two passes over its "sub" entries. The first pass finds
 * "default". The second fills an n x n matrix at that value, then overwrites each listed pair
 * whose two halves the map knows.
 */
#include "engine/unit_selection/core/value_cost_table.h"

#include <string>

#include "engine/common/core/string_util.h"
#include "engine/unit_selection/core/cost_parameter_reads.h"

namespace speech {
namespace lyrra {

bool ReadFeatureValueCosts(ValueCostTable* table, const TreeMap& subtree,
                           const BidirectionalMap<short>& map) {
  float scale = 0.0f;
  if (!ReadCostNumber(subtree, "scale", &scale)) return false;
  const TreeMap* sub = ReadCostSection(subtree, "sub");
  if (sub == nullptr) return false;
  // The scale is set only after both reads succeed, so a failed read leaves the table unchanged.
  table->scale = scale;
  for (const auto& entry : sub->features()) {
    // The default must be known before the fill, wherever it sits among the keys; if it appears
    // several times, the last one wins.
    if (entry.first == "default") {
      table->default_cost = entry.second->GetFloat();
    }
  }
  const short n = map.Size();
  table->costs.setConstant(n, n, table->default_cost);
  for (const auto& entry : sub->features()) {
    if (entry.first == "default") continue;
    // The key splits at the first '_': "o_b_c" is target "o" against candidate "b_c".
    const short target = map.GetIndex(SubstringBeforeChar(entry.first, '_'));
    const short candidate =
        map.GetIndex(SubstringAfterChar(entry.first, '_'));
    // A value the map lacks names no pair.
    if (target < 0 || candidate < 0) continue;
    table->costs(target, candidate) = entry.second->GetFloat();
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
