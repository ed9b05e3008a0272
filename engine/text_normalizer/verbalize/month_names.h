// The month names of a language's verbalisation params.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_MONTH_NAMES_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_MONTH_NAMES_H_

#include <cstdint>
#include <string>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

// Entry `month` of the list "text_norm.verbalize.<code>.date.months" (entry
// 0 is a placeholder). The empty text after one error line when the list is
// missing, holds no such entry or month is outside 1 to 12.
std::string MonthNameFromParams(const TreeMap& params, const std::string& code,
                                int64_t month);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_MONTH_NAMES_H_
