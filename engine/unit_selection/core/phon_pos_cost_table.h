// PhonPosCostTable: the target cost of a pair of phone positions, from
// weighted example pairs: the example nearest to a target and candidate
// gives their cost.
//
// Subtree:
//   scale 1 ;
//   sub.default 5 ;                  optional, kept but not used
//   sub.i**-c**%f**-c** 10 ;         target pair '%' candidate pair

#ifndef ENGINE_UNIT_SELECTION_CORE_PHON_POS_COST_TABLE_H_
#define ENGINE_UNIT_SELECTION_CORE_PHON_POS_COST_TABLE_H_

#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/unit_selection/core/phon_pos.h"

namespace speech {
namespace lyrra {

struct PhonPosCost {
  PhonPos target_left = {};
  PhonPos target_right = {};
  PhonPos candidate_left = {};
  PhonPos candidate_right = {};
  float cost = 0.0f;
};

// How far the position `p` is from an example's position `q`: 1 when p is
// "i" or "f" and q "c", 20 for other differing types; else per differing
// boundary mark 1 against a "*" in q and 5 otherwise, and for a differing
// number 1 against q's unspecified number and 5 otherwise.
float PhonPosDistance(const PhonPos& p, const PhonPos& q);

struct PhonPosCostTable {
  // 0 for equal pairs; else the nearest example's cost x `scale`, the first
  // read winning a tie; `default_cost` without examples.
  float Cost(const PhonPosPair& target, const PhonPosPair& candidate) const;

  std::vector<PhonPosCost> entries;
  float scale = 0.0f;
  float default_cost = 0.0f;
};

// Replaces the examples by those of `subtree`, in its order. Unreadable
// positions are logged by the parser and kept as parsed. False, with
// "Feature '%s' not defined!" at error level, when "scale" or "sub" is
// missing.
bool ReadFeatureScales(PhonPosCostTable* table, const TreeMap& subtree);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_PHON_POS_COST_TABLE_H_
