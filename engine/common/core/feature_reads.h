// Reads of one level of a TreeMap, and of list values, that never end the
// process: for configuration and request features that may be missing or
// of another kind than expected.
//
//   for (const std::string& id : ListTexts(FindValue(*config, "ids"))) ...
//   if (const TreeMap* parse = FindFeats(token->features(), "parse")) ...

#ifndef ENGINE_COMMON_CORE_FEATURE_READS_H_
#define ENGINE_COMMON_CORE_FEATURE_READS_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {

// The value under `name` at this level of `tree`; null when absent. Unlike
// TreeMap::Contains, the name may hold dots: it is never read as a path.
const Val* FindValue(const TreeMap& tree, std::string_view name);

// The nested map under `name`; null when absent or of another kind.
TreeMap* FindFeats(const TreeMap& tree, std::string_view name);

// The strings and integers `value` holds, as texts in order (integers in
// decimal): a lone string or integer is a list of one, and a mixed list
// gives its elements of those two kinds. Other kinds, and null, give none.
std::vector<std::string> ListTexts(const Val* value);

// The text of a value: a string as it is, anything else as written.
std::string TextOf(const Val& value);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_FEATURE_READS_H_
