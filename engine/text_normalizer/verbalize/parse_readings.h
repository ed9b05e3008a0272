// Readings of semiotic parse fields that several languages share.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_READINGS_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_READINGS_H_

#include <cstdint>
#include <string>

#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {

// Whether the parse field `name` is a BOOL that is true (markup's
// "negative", for one).
bool ParseFlag(const LinguisticItem* token, const std::string& name);

// The parse "style"; "s1" when it is missing or empty.
std::string StyleOrDefault(const LinguisticItem* token);

// The money token's minor amount: true, *minor set, when the parse has a
// map "minor" whose integer "number" is not 0.
bool ParseMinorAmount(const LinguisticItem* token, int64_t* minor);

// The hour of a 12-hour clock after h: 12 is followed by 1.
inline int64_t NextClockHour(int64_t h) { return h == 12 ? 1 : h + 1; }

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_READINGS_H_
