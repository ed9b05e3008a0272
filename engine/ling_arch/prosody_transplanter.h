// ProsodyTransplanter: fills the prosody targets of specification items,
// the float features "val_..." of their nested map "uf".
//
// It holds no data; callers make one for a call. Features that must exist
// are read with TreeMap::Get, so a missing one ends the process.

#ifndef ENGINE_LING_ARCH_PROSODY_TRANSPLANTER_H_
#define ENGINE_LING_ARCH_PROSODY_TRANSPLANTER_H_

#include <string>

#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

class ProsodyTransplanter {
 public:
  // Targets from each item's own predictions in "uf": "uf"."name" from the
  // item's "name", the halves of "duration" as "val_duration_left" and
  // "val_duration_right", and the five F0 points "f0_first" ... "f0_last"
  // as "val_f0_first" ... "val_f0_last".
  void CopyPredictedTargets(LinguisticUtterance* utterance);
  // Targets from the selected unit "path_0": "val_duration" is the sum of
  // its "val_duration_left" and "val_duration_right", and its five F0
  // targets are copied; then SetMorphFlags(scope).
  void CopyPathTargetsForDiphones(LinguisticUtterance* utterance,
                                  const std::string& scope);
  // The same with "val_duration" from "path_0"."val_duration_all".
  void CopyPathTargetsForPhones(LinguisticUtterance* utterance,
                                const std::string& scope);
  // Each item's "morph" map gets bools "f0" and "duration": both true for
  // scope "all", only "duration" for "dur", only "f0" for "f0", else none.
  void SetMorphFlags(LinguisticUtterance* utterance, const std::string& scope);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_PROSODY_TRANSPLANTER_H_
