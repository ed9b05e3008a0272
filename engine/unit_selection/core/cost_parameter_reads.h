// Reads of the cost parameters of a voice. The parameters come from the
// page, so a missing one fails the reader that needs it instead of ending
// the process.

#ifndef ENGINE_UNIT_SELECTION_CORE_COST_PARAMETER_READS_H_
#define ENGINE_UNIT_SELECTION_CORE_COST_PARAMETER_READS_H_

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

// The number under `name` (an integer converted, any other value's word
// taken as a float); false, with "Feature '%s' not defined!" at error
// level, when absent.
bool ReadCostNumber(const TreeMap& tree, const char* name, float* number);
// The nested map under `name`; null, with the same error when absent or
// "Parameter '%s' is not a section" for another kind.
const TreeMap* ReadCostSection(const TreeMap& tree, const char* name);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_COST_PARAMETER_READS_H_
