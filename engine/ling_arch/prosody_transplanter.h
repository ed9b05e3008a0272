// ProsodyTransplanter: fills the prosody targets of specification items,
// the float features "val_..." of their nested map "uf".
//
// It holds no data; callers make one for a call. Features that must exist
// are read with TreeMap::Get, so a missing one ends the process.

#ifndef ENGINE_LING_ARCH_PROSODY_TRANSPLANTER_H_
#define ENGINE_LING_ARCH_PROSODY_TRANSPLANTER_H_

#include <string>

#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {

class ProsodyTransplanter {
 public:
  // Targets from the utterance itself: from the unit selected for each
  // item ("path_0", judged on the first item) by the path operation for
  // phone or diphone voices, or, for diphone voices without a path, from
  // the items' predictions. False, logged, for an empty specification or a
  // phone voice without a path.
  bool TransplantProsody(LinguisticUtterance* utterance, bool phone_voice,
                         const std::string& scope);
  // Targets from a natural utterance of the same sentence: durations from
  // the source phonemes' "start" and "end", F0 from `f0` (channel 0) at
  // fixed points of each unit. `unit_type` "diphone" pairs each item with
  // the source phonemes from the second on, "phone" with those from the
  // first; another type writes nothing. False, logged, when the numbers of
  // specification items differ, the source has too few phonemes or the
  // track has no frames or no channel.
  bool TransplantFromSource(LinguisticUtterance* target, const Track& f0,
                            const LinguisticUtterance& source,
                            const std::string& unit_type);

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
