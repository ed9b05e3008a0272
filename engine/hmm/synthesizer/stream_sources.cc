/*
 * Looks up a voice's delta windows and GV model for one stream by model type, giving null for a
 * missing entry, an empty window set, or any GV model when GV is off.
 */
#include "engine/hmm/synthesizer/stream_sources.h"

namespace speech {
namespace lyrra {
namespace hmm {

const DeltaWindowSet* StreamWindows(const HmmVoice& voice, ModelType type) {
  const auto it = voice.window_sets().find(type);
  if (it == voice.window_sets().end() || it->second == nullptr ||
      it->second->count() == 0) {
    return nullptr;
  }
  return it->second.get();
}

const GvModel* StreamGvModel(const HmmVoice& voice, ModelType type,
                             bool use_gv) {
  if (!use_gv) return nullptr;
  const auto it = voice.gv_models().find(type);
  return it == voice.gv_models().end() ? nullptr : it->second.get();
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
