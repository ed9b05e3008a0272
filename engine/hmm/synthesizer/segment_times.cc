#include "engine/hmm/synthesizer/segment_times.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/core/segments.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Whether every specification item holds `key`; propagating times up to
// the phonemes looks it up, and a missing one ends the process.
bool DaughtersHave(const LinguisticUtterance& utterance, const char* key) {
  for (const LinguisticItem* item = utterance.specification_stream()->head();
       item != nullptr; item = item->next()) {
    if (!item->features().Contains(key)) return false;
  }
  return true;
}

}  // namespace

void ModifyDurations(HmmVoiceModification* modification) {
  if (!modification->Setup()) {
    LYRRA_LOG_WARNING("Failed to initialize HMM voice modification.");
    return;
  }
  modification->ModifyDurations();
}

void WriteSegmentTimes(const SynthesisControlParams& control,
                       const ModelList& models,
                       LinguisticUtterance* utterance) {
  float t = 0.0f;
  size_t i = 0;
  for (LinguisticItem* item = SegmentStream(utterance)->head();
       item != nullptr && i < models.models().size();
       item = item->next(), ++i) {
    const float end =
        t + static_cast<float>(models.models()[i]->duration() *
                               control.frame_period) /
                static_cast<float>(control.sample_rate);
    item->features().SetFloat("start", t);
    item->features().SetFloat("end", end);
    if (!control.phone_units) {
      item->features().SetFloat("mid", t + (end - t) * 0.5f);
    }
    t = end;
  }
  // The phonemes take their segments' times; skipped when a specification
  // item has none (more of them than models), where it would end the process.
  if (control.phone_units) {
    if (DaughtersHave(*utterance, "end")) utterance->CopyDaughterEndTimes();
  } else if (DaughtersHave(*utterance, "mid") &&
             DaughtersHave(*utterance, "end")) {
    utterance->SetEndTimes();
  }
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
