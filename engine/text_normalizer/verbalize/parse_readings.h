// Readings of semiotic parse fields that several languages share.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_READINGS_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_READINGS_H_

#include <cstdint>
#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {

// Whether the parse field `name` is a BOOL that is true (markup's
// "negative", for one).
bool ParseFlag(const LinguisticItem* token, const std::string& name);

// The parse "style"; "s1" when it is missing or empty.
std::string StyleOrDefault(const LinguisticItem* token);

// The INT field `name` of a nested parse map (a telephone group, a money
// token's "minor"); false, logged, when it is missing or of another kind.
bool NestedParseInt(const TreeMap& map, const std::string& name,
                    int64_t* value);

// The money token's minor amount: true, *minor set, when the parse has a
// map "minor" whose integer "number" is not 0.
bool ParseMinorAmount(const LinguisticItem* token, int64_t* minor);
// The "zeros" of the money token's map "minor"; false, logged, when the
// map has none (silent when there is no map).
bool ParseMinorZeros(const LinguisticItem* token, int64_t* zeros);

// A clock or calendar field, taken as a 32-bit value; false, logged, when
// it is not an INT.
bool ParseInt32(const LinguisticItem* token, const std::string& name,
                int64_t* value);
// The same for an optional one: true, *value set, when the parse holds it
// as an INT.
bool OptionalParseInt32(const LinguisticItem* token, const std::string& name,
                        int64_t* value);

// A clock time's fields, taken as 32-bit values so that the arithmetic on
// them cannot overflow.
struct ClockTime {
  int64_t hours = 0;
  // 0 when absent: markup leaves out the minutes of a full hour.
  int64_t minutes = 0;
  bool has_minutes = false;
};
// Reads "hours" and the optional "minutes"; false, logged, when "hours" is
// not an INT. A mistyped "minutes" is logged and counts as absent.
bool ParseClockTime(const LinguisticItem* token, ClockTime* time);

// The hour of a 12-hour clock after h: 12 is followed by 1.
inline int64_t NextClockHour(int64_t h) { return h == 12 ? 1 : h + 1; }

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_PARSE_READINGS_H_
