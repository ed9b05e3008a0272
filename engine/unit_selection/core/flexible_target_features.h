// The target features the flexible voice attaches to a segment ("fast_mf"):
// a copy of its model features ("mf") with their name and phone positions;
// and FlexibleModelFeatures, a model's features kept as an owned copy.

#ifndef ENGINE_UNIT_SELECTION_CORE_FLEXIBLE_TARGET_FEATURES_H_
#define ENGINE_UNIT_SELECTION_CORE_FLEXIBLE_TARGET_FEATURES_H_

#include <memory>
#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/unit_selection/core/phon_pos.h"

namespace speech {
namespace lyrra {

struct FlexibleTargetFeatures {
  // Copies `model_features` (only into empty features: a second call keeps
  // the first copy) and takes their "name" and phone positions, a pair when
  // the name holds '-'. False, with "Model features do not contain a name",
  // without "name".
  bool SetFromModelFeatures(const TreeMap& model_features);
  // Copies the features into the empty `out`, then sets "name" and the
  // phone positions. False, with the same error, for an empty name.
  bool WriteToTreeMap(TreeMap* out) const;

  PhonPosPair phon_pos = {};
  std::unique_ptr<TreeMap> features = std::make_unique<TreeMap>();
  std::string name;
};

struct FlexibleModelFeatures {
  FlexibleModelFeatures() = default;
  FlexibleModelFeatures(const FlexibleModelFeatures& other);
  FlexibleModelFeatures& operator=(const FlexibleModelFeatures& other);

  // Deep copies into the empty `out`; false (logged) when it is not empty.
  bool ToTreeMap(TreeMap* out) const;
  // Deep copies `in` into the empty features; false (logged) otherwise.
  bool FromTreeMap(const TreeMap& in);

  std::unique_ptr<TreeMap> features = std::make_unique<TreeMap>();
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_FLEXIBLE_TARGET_FEATURES_H_
