/*
 * Gives the target cost of a target and candidate phone-position pair from the examples read from
 * a subtree. PhonPosDistance scores one position against an example position, asymmetrically, with
 * q being the example's. Cost adds the four distances for each example and returns the cost of the
 * nearest one times scale. ReadFeatureScales builds the examples from keys shaped
 * "targetleft-targetright%candidateleft-candidateright".
 */
#include "engine/unit_selection/core/phon_pos_cost_table.h"

#include <cfloat>
#include <cstring>
#include <string>

#include "engine/common/core/string_util.h"
#include "engine/unit_selection/core/cost_parameter_reads.h"

namespace speech {
namespace lyrra {
namespace {

// PhonPos type codes.
constexpr uint8_t kInitial = 2;
constexpr uint8_t kFinal = 3;
constexpr uint8_t kCluster = 4;
constexpr uint8_t kStarMark = 2;

// The distance is asymmetric: a "#" against an example's "*" costs 1, while a "*" against an
// example's "#" costs 5.
float MarkDistance(uint8_t p, uint8_t q) {
  if (p == q) return 0.0f;
  return q == kStarMark ? 1.0f : 5.0f;
}

}  // namespace

float PhonPosDistance(const PhonPos& p, const PhonPos& q) {
  // Differing types return at once, ignoring marks and number. An "i" or "f" against an example
  // "c" costs 1, but a "c" against an "i" costs 20.
  if (p.phone_type != q.phone_type) {
    const bool edge = p.phone_type == kInitial || p.phone_type == kFinal;
    return edge && q.phone_type == kCluster ? 1.0f : 20.0f;
  }
  float distance =
      MarkDistance(p.phone_boundary_before, q.phone_boundary_before) +
      MarkDistance(p.phone_boundary_after, q.phone_boundary_after);
  if (p.phone_pos_number != q.phone_pos_number) {
    // A number 3 against an example's unspecified 0 costs 1; the reverse costs 5.
    distance += q.phone_pos_number == 0 ? 1.0f : 5.0f;
  }
  return distance;
}

float PhonPosCostTable::Cost(const PhonPosPair& target,
                             const PhonPosPair& candidate) const {
  // The byte comparison is exact because PhonPos is four uint8 fields with no padding, as the
  // header's static_asserts fix. Equal pairs cost 0 even when there are no examples.
  if (std::memcmp(&target, &candidate, sizeof(PhonPosPair)) == 0) return 0.0f;
  // default_cost is returned without the scale.
  if (entries.empty()) return default_cost;
  const PhonPosCost* best = nullptr;
  float best_distance = FLT_MAX;
  for (const PhonPosCost& entry : entries) {
    const float distance =
        PhonPosDistance(target.left, entry.target_left) +
        PhonPosDistance(target.right, entry.target_right) +
        PhonPosDistance(candidate.left, entry.candidate_left) +
        PhonPosDistance(candidate.right, entry.candidate_right);
    // The strict < keeps the first example of several at the same distance. The null test makes
    // the first example the starting best.
    if (best == nullptr || distance < best_distance) {
      best = &entry;
      best_distance = distance;
    }
  }
  // best is set here because entries is not empty.
  return best->cost * scale;
}

bool ReadFeatureScales(PhonPosCostTable* table, const TreeMap& subtree) {
  // Both lookups happen before anything is written, so a missing "sub" or "scale" returns false
  // with the table untouched.
  const TreeMap* sub = ReadCostSection(subtree, "sub");
  if (sub == nullptr) return false;
  float scale = 0.0f;
  if (!ReadCostNumber(subtree, "scale", &scale)) return false;
  table->scale = scale;
  // Only the examples are cleared; default_cost keeps its old value unless the subtree has a
  // "default".
  table->entries.clear();
  for (const auto& entry : sub->features()) {
    const std::string& key = entry.first;
    if (key == "default") {
      table->default_cost = entry.second->GetFloat();
      continue;
    }
    PhonPosCost cost;
    // For "i**-c**%f**-c**", target is "i**-c**" and candidate is "f**-c**", giving the four
    // halves "i**", "c**", "f**" and "c**".
    const std::string target = SubstringBeforeChar(key, '%');
    const std::string candidate = SubstringAfterChar(key, '%');
    ParsePhonPos(&cost.target_left, SubstringBeforeChar(key, '-'));
    ParsePhonPos(&cost.target_right, SubstringAfterChar(target, '-'));
    ParsePhonPos(&cost.candidate_left, SubstringBeforeChar(candidate, '-'));
    ParsePhonPos(&cost.candidate_right, SubstringAfterChar(candidate, '-'));
    cost.cost = entry.second->GetFloat();
    table->entries.push_back(cost);
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
