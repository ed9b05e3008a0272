/*
 * Writes each segment's prosody into its "uf" features by walking models and segment items in
 * step. One running frame index t crosses all models, so each state's F0 mean covers exactly that
 * state's frames of the track.
 */
#include "engine/hmm/synthesizer/prosody_to_utterance.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/segments.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

constexpr uint32_t kStates = 5;
const char* const kStateKeys[kStates] = {"f0_first", "f0_leftmid", "f0_mid",
                                         "f0_rightmid", "f0_last"};

}  // namespace

// For "x^a-b+c=y", the dash at 3 gives start 4 and the plus at 5 gives "b". With no dash the name
// starts at 0, and a '+' before the start is ignored.
std::string CentralPhone(const std::string& label) {
  const size_t dash = label.find('-');
  const size_t start = dash == std::string::npos ? 0 : dash + 1;
  const size_t plus = label.find('+');
  if (plus == std::string::npos || plus < start) return label.substr(start);
  return label.substr(start, plus - start);
}

bool ProsodyToUtt(float frame_shift, const ModelList& models, const Track& f0,
                  LinguisticUtterance* utterance) {
  if (models.models().empty()) return true;
  if (models.models()[0]->num_states() != kStates) {
    LYRRA_LOG_ERROR("HMM: ProsodyToUtt needs 5 states per model");
    return false;
  }
  int t = 0;
  LinguisticItem* item = SegmentStream(utterance)->head();
  for (const std::unique_ptr<Model>& model : models.models()) {
    if (item == nullptr) break;
    TreeMap* uf = item->features().AddFeats("uf");
    if (uf != nullptr) {
      uf->SetString("unit_name", CentralPhone(model->name()));
      uf->SetFloat("duration",
                   static_cast<float>(model->duration()) * frame_shift);
    }
    for (uint32_t s = 0; s < model->num_states(); ++s) {
      const int d = static_cast<int>(model->state(s).duration);
      if (s < kStates && uf != nullptr) {
        float sum = 0.0f;
        // Frames past the track's end are not summed but still count in the divisor d.
        for (int r = t; r < t + d && r < f0.num_frames(); ++r) {
          sum += f0.value(r, 0);
        }
        // A state of no frames has no mean: 0 rather than 0/0.
        uf->SetFloat(kStateKeys[s], d > 0 ? sum / static_cast<float>(d) : 0.0f);
      }
      // t advances even when uf is null or s is past kStates, so later models stay aligned with
      // their frames.
      t += d;
    }
    item = item->next();
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
