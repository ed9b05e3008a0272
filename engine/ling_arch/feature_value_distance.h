// Distances between two values of one named feature, by a cost table: a
// TreeMap whose nested map "sub" holds the costs.
//
// Plain features: "sub" maps "<a>_<b>" to the cost of the pair and
// "default" to the cost of pairs without an entry.
//
// Phone-position features ("phon_pos", "joint+segment+this+phon_pos"): the
// values are phone-position labels, one part ("#i12") or two joined by "-"
// ("v-f11#"). "sub" maps "<a>%<b>" to costs and may hold "word_boundary",
// the cost of a pair where exactly one label contains "#-#". A pair without
// an entry costs what the nearest entry costs, nearness being the sum of
// the part distances (PhonPosPartDistance), where a key's "*" marks, "**"
// codes and "c" class are wildcards.
//
// A missing "sub" (or a missing "default" when it is needed) ends the
// process.

#ifndef ENGINE_LING_ARCH_FEATURE_VALUE_DISTANCE_H_
#define ENGINE_LING_ARCH_FEATURE_VALUE_DISTANCE_H_

#include <string>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

// One part of a phone-position label.
struct PhonPosLabel {
  std::string left_mark;   // "#", "*" or "~" (none)
  std::string label_class; // "i", "f", "v", "sil", ...
  std::string code;        // rank and count, "**" for "v" and "sil"
  std::string right_mark;  // "#", "*" or "~" (none)
};

// Parses one part. False for a part too short to hold its class and code
// (an empty part, a lone mark, "#i1").
bool ParsePhonPosLabel(const std::string& part, PhonPosLabel* label);

// The distance of label part `x` to key part `y`: 0 when equal, else 1 or
// 5 for each differing mark and code (1 when y's is a wildcard), or 20
// (1 when y's class is "c" and x's is "i" or "f") when the classes differ.
// A part that does not parse is infinitely far.
float PhonPosPartDistance(const std::string& x, const std::string& y);

// The cost of the label pair (a, b). False when no entry can be chosen:
// "sub" is empty or every key is infinitely far (a label part that does
// not parse).
bool PhonPosDistance(const std::string& a, const std::string& b,
                     const TreeMap& table, float* distance);

// 0 for equal values, else the cost of "<a>_<b>" or of "default".
float TableFeatureDistance(const std::string& a, const std::string& b,
                           const TreeMap& table);

// PhonPosDistance for the phone-position features, else
// TableFeatureDistance (always true).
bool FeatureValueDistance(const std::string& feature, const std::string& a,
                          const std::string& b, const TreeMap& table,
                          float* distance);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_FEATURE_VALUE_DISTANCE_H_
