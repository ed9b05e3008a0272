// DiphoneFallback: substitute names for a diphone base type the voice
// lacks, from the voice parameter "phoneme_fallback_map" (phone -> list of
// phones, best first). A diphone is named "left-right".

#ifndef ENGINE_UNIT_SELECTION_CORE_DIPHONE_FALLBACK_H_
#define ENGINE_UNIT_SELECTION_CORE_DIPHONE_FALLBACK_H_

#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

class DiphoneFallback {
 public:
  // `params` is the voice's parameter tree; it must outlive this object.
  explicit DiphoneFallback(const TreeMap* params) : params_(params) {}

  // Reads "unit_type" and checks "phoneme_fallback_map". False, the flags
  // unchanged, when either is missing or the map is no nested map (logged).
  bool Init();
  bool is_diphone() const { return is_diphone_; }
  bool initialised() const { return initialised_; }

  // Appends `phone`, then its fallbacks in order. A phone whose entry is no
  // list of strings has none. Only after a successful Init.
  void GetFallbackPhonemes(const std::string& phone,
                           std::vector<std::string>* out) const;
  // Replaces `out` by every left candidate "-" every right candidate, the
  // unit's own name first. False, with an error and `out` untouched, when
  // the name is not two phones joined by '-'. Only after a successful Init.
  bool FindFallbackUnits(const std::string& unit_name,
                         std::vector<std::string>* out) const;

 private:
  const TreeMap* params_;
  bool is_diphone_ = false;
  bool initialised_ = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_UNIT_SELECTION_CORE_DIPHONE_FALLBACK_H_
