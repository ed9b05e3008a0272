// HMM diagnostics of one whole-utterance synthesis: the state durations and
// voicing of the utterance HMM, as a record on the utterance
// ("hmm_state_durs", a serialised HmmDiagsProto) or as a text trace, and a
// readable report of the settings, the models, their states and the
// decision-tree questions answered for them.
//
// Files are named by the options "trace_durs_file" and "hmm_diag_file" and
// written only inside the diagnostics directory (diagnostics_files.h).

#ifndef ENGINE_HMM_SYNTHESIZER_HMM_DEBUGGER_H_
#define ENGINE_HMM_SYNTHESIZER_HMM_DEBUGGER_H_

#include <cstdint>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/hmm/synthesizer/tree_paths.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "speech/lyrra/engine/hmm/synthesizer/hmm_diags.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Borrows all four; `paths` is read only by WriteHmmDebugInfo.
class HmmDebugger {
 public:
  HmmDebugger(const ModelList& models, const SynthesisControlParams& params,
              int32_t states_per_model, const TreePathMap& paths)
      : models_(models),
        params_(params),
        states_per_model_(states_per_model),
        paths_(paths) {}

  // Appends one entry per model, with one per state. True.
  bool FillDiags(HmmDiagsProto* record) const;
  // One line per model: "name states", then " %3d %d" (frames, voiced)
  // per state. True.
  bool TraceDurations(FileResource* file) const;

  const ModelList& models() const { return models_; }
  const SynthesisControlParams& params() const { return params_; }
  int32_t states_per_model() const { return states_per_model_; }
  const TreePathMap& paths() const { return paths_; }

  // The states of `model` the writers cover.
  uint32_t StatesOf(const Model& model) const;

 private:
  const ModelList& models_;
  const SynthesisControlParams& params_;
  int32_t states_per_model_;
  const TreePathMap& paths_;
};

// The synthesis report. False, logged, when the paths do not hold one
// record per model in both streams; the settings and model-list blocks are
// then written already.
bool WriteHmmDebugInfo(const HmmDebugger& debugger, FileResource* file);

// The trace into "trace_durs_file" when named, else the record into the
// utterance's "hmm_state_durs"; then, with "verbose", the report into
// "hmm_diag_file" when named. False, logged, when a file cannot be opened
// or a step fails; a name refused by the diagnostics directory counts as
// absent.
template <typename Traits>
bool SaveHmmDiagnostics(const SpecializedHmmVoice<Traits>& voice,
                        const TreeMap& options,
                        const SynthesisControlParams& params,
                        const ModelList& models, const TreePathMap& paths,
                        LinguisticUtterance* utterance);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_HMM_DEBUGGER_H_
