/*
 * Looks up required cost parameters by name through RequiredValue. That helper logs the
 * missing-feature error for both readers, so callers only need to test the returned flag or
 * pointer.
 */
#include "engine/unit_selection/core/cost_parameter_reads.h"

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

const Val* RequiredValue(const TreeMap& tree, const char* name) {
  const Val* value = FindValue(tree, name);
  if (value == nullptr) LYRRA_LOG_ERROR("Feature '%s' not defined!", name);
  return value;
}

}  // namespace

bool ReadCostNumber(const TreeMap& tree, const char* name, float* number) {
  const Val* value = RequiredValue(tree, name);
  if (value == nullptr) return false;
  *number = value->GetFloat();
  return true;
}

const TreeMap* ReadCostSection(const TreeMap& tree, const char* name) {
  const Val* value = RequiredValue(tree, name);
  if (value == nullptr) return nullptr;
  // A value that is present but of another kind is refused with its own message rather than read
  // as a map.
  if (value->type() != Val::FEATS) {
    LYRRA_LOG_ERROR("Parameter '%s' is not a section", name);
    return nullptr;
  }
  return value->GetFeats();
}

}  // namespace lyrra
}  // namespace speech
