// PhonPos: where a phone stands among its neighbours (a boundary mark
// before and after it, its kind and its place in a run of up to four
// counted phones), and its text form.
//
// Text form, without blanks: an optional leading mark ("#" before = 1, "*"
// before = 2, "~" before = 0), the type ("sil", "v", "i", "f" or "c"), for
// "i", "f" and "c" two characters ("**" for no number, or a place/length
// digit pair: "11" "12" "22" "13" "23" "33" "14" "24" "34" "44", codes 1 to
// 10), and an optional trailing mark of the same kinds ("i**" has none:
// both stars are the number). "sil" always has both marks "#". A pair is
// the left text, "-", the right text.

#ifndef ENGINE_UNIT_SELECTION_CORE_PHON_POS_H_
#define ENGINE_UNIT_SELECTION_CORE_PHON_POS_H_

#include <cstdint>
#include <string>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

// Stored as is in compact model records.
struct PhonPos {
  uint8_t phone_boundary_before;  // 0 none, 1 "#", 2 "*"
  uint8_t phone_type;             // 0 "sil", 1 "v", 2 "i", 3 "f", 4 "c"
  uint8_t phone_pos_number;       // 0 unspecified, 1 to 10 a digit pair
  uint8_t phone_boundary_after;   // 0 none, 1 "#", 2 "*"
};
static_assert(sizeof(PhonPos) == 4, "PhonPos is four bytes");

// The positions of a model's left and right half; all zero when cleared.
struct PhonPosPair {
  PhonPos left;
  PhonPos right;
};
static_assert(sizeof(PhonPosPair) == 8, "PhonPosPair is eight bytes");

// The feature that holds a model's or a target's pair text.
constexpr char kPhonPosFeature[] = "joint+segment+this+phon_pos";

// The text form. Unknown marks and types print nothing; a number outside
// 1 to 10 prints "**".
std::string PhonPosToString(const PhonPos& position);

// Fills `position` from `text` as it goes. False, with fields possibly
// changed and an error logged, for a number that is no digit pair and for
// a text that holds nothing but marks. An unknown type letter leaves the
// type as it was.
bool ParsePhonPos(PhonPos* position, const std::string& text);

// Stores the left text, with `joint` also "-" and the right text, under
// kPhonPosFeature.
void SetPhonPosFeatures(const PhonPosPair& pair, bool joint, TreeMap* features);

// False, with `pair` untouched, when `features` lacks kPhonPosFeature.
// Otherwise parses its text (with `joint`, the part before the first "-"
// into the left position and the rest into the right one) and returns
// true; parse failures are only logged.
bool GetPhonPos(PhonPosPair* pair, bool joint, const TreeMap& features);

// True when equal; else logs the first differing field.
bool ComparePhonPos(const PhonPos& a, const PhonPos& b);
// True when equal; else logs which half differs.
bool ComparePhonPosPair(const PhonPosPair& a, const PhonPosPair& b);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_PHON_POS_H_
