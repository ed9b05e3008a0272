// FastModel: the 22-byte head that every compact model record shares and
// that the flexible model embeds. Stored as is (little-endian).

#ifndef ENGINE_UNIT_SELECTION_CORE_FAST_MODEL_H_
#define ENGINE_UNIT_SELECTION_CORE_FAST_MODEL_H_

#include <cstdint>

#include "engine/unit_selection/core/phon_pos.h"

namespace speech {
namespace lyrra {

// 2-byte packing ends the head at byte 22, where the records go on.
#pragma pack(push, 2)
struct FastModel {
  PhonPosPair phon_pos = {};  // of the model's left and right half
  uint32_t first_unit_id = 0;
  uint16_t num_unit_ids = 0;
  uint16_t padding = 0;
  uint32_t model_id = 0;
  uint16_t base_type_id = 0;
};
#pragma pack(pop)
static_assert(sizeof(FastModel) == 22, "FastModel is 22 bytes");

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_FAST_MODEL_H_
