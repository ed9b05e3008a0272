/*
 * Moves model features into the flexible voice's target features and back, and gives
 * FlexibleModelFeatures deep copy semantics. Every copy goes through DeepCopy, which reports
 * whether the destination was empty, because TreeMap::CopyFrom refuses, with a logged error, to
 * copy into filled features. After the copy, the name and phone positions are taken from the
 * features. A name holding '-' is treated as a joint, and its positions are read and written as a
 * pair.
 */
#include "engine/unit_selection/core/flexible_target_features.h"

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// TreeMap::CopyFrom with its result: it refuses (logged) a filled `to`.
bool DeepCopy(TreeMap* to, const TreeMap& from) {
  const bool empty = to->features().empty();
  to->CopyFrom(from);
  return empty;
}

void LogNoName() { LYRRA_LOG_ERROR("Model features do not contain a name"); }

bool IsJoint(const std::string& name) {
  return name.find('-') != std::string::npos;
}

}  // namespace

bool FlexibleTargetFeatures::SetFromModelFeatures(
    const TreeMap& model_features) {
  // The result is ignored: on a second call the first copy stays, yet name and phon_pos are still
  // replaced from the new features.
  DeepCopy(features.get(), model_features);
  const Val* value = FindValue(model_features, "name");
  if (value == nullptr) {
    LogNoName();
    return false;
  }
  name = TextOf(*value);
  GetPhonPos(&phon_pos, IsJoint(name), model_features);
  return true;
}

bool FlexibleTargetFeatures::WriteToTreeMap(TreeMap* out) const {
  // The copy's result is ignored; only an empty name makes the write fail, and by then the
  // features are already in `out`.
  DeepCopy(out, *features);
  if (name.empty()) {
    LogNoName();
    return false;
  }
  out->SetString("name", name);
  SetPhonPosFeatures(phon_pos, IsJoint(name), out);
  return true;
}

// `features` is already a fresh empty TreeMap from its member initializer, so CopyFrom into it is
// accepted.
FlexibleModelFeatures::FlexibleModelFeatures(
    const FlexibleModelFeatures& other) {
  features->CopyFrom(*other.features);
}

FlexibleModelFeatures& FlexibleModelFeatures::operator=(
    const FlexibleModelFeatures& other) {
  // Without this return, the reset below would empty the source before it is copied.
  if (this == &other) return *this;
  // A fresh map is needed because CopyFrom only fills empty features; copying into the old map
  // would be refused.
  features = std::make_unique<TreeMap>();
  features->CopyFrom(*other.features);
  return *this;
}

bool FlexibleModelFeatures::ToTreeMap(TreeMap* out) const {
  return DeepCopy(out, *features);
}

bool FlexibleModelFeatures::FromTreeMap(const TreeMap& in) {
  return DeepCopy(features.get(), in);
}

}  // namespace lyrra
}  // namespace speech
