/*
 * Copies the seven identity fields into a feature map as integer values. The unsigned 8- and
 * 16-bit fields widen without sign, so a start_pm of 65535 stays 65535.
 */
#include "engine/unit_selection/core/unit_identity.h"

#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {

void WriteUnitIdentity(const UnitIdentity& identity, TreeMap* features) {
  features->Set("unit_id", Val::NewInt(identity.id));
  features->Set("start_pm", Val::NewInt(identity.start_pm));
  features->Set("num_pm_to_mid", Val::NewInt(identity.num_pm_to_mid));
  features->Set("num_pm_to_end", Val::NewInt(identity.num_pm_to_end));
  features->Set("filename_id", Val::NewInt(identity.filename_id));
  features->Set("model_id", Val::NewInt(identity.model_id));
  features->Set("prev_unit_id", Val::NewInt(identity.prev_id));
}

}  // namespace lyrra
}  // namespace speech
