// UnitIdentity: the record every unit of a unit-selection voice begins
// with, saying where its audio is and whose unit it is.

#ifndef ENGINE_UNIT_SELECTION_CORE_UNIT_IDENTITY_H_
#define ENGINE_UNIT_SELECTION_CORE_UNIT_IDENTITY_H_

#include <cstdint>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

// Stored as is at the head of compact unit records (20 bytes).
struct UnitIdentity {
  uint16_t start_pm;     // the unit's first pitch mark in its recording
  uint16_t filename_id;  // the recording's position in the audio collection
  uint8_t num_pm_to_mid;
  uint8_t reserved1;  // 0
  uint8_t num_pm_to_end;
  uint8_t reserved2;  // 0
  int32_t model_id;
  int32_t id;
  int32_t prev_id;  // the unit recorded just before this one
};
static_assert(sizeof(UnitIdentity) == 20, "UnitIdentity is 20 bytes");

// Stores "unit_id", "start_pm", "num_pm_to_mid", "num_pm_to_end",
// "filename_id", "model_id" and "prev_unit_id" as integer values, replacing
// those already there.
void WriteUnitIdentity(const UnitIdentity& identity, TreeMap* features);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_UNIT_IDENTITY_H_
