// Lmge: refinement of the generated spectral and mixed-excitation
// trajectories of one utterance towards natural tracks. Each iteration
// copies the generated parameters into tracks, builds the per-frame
// weights, aligns the natural tracks to the generated timeline, moves the
// state PDFs by one update pass (lmge_algorithm.h), writes them into the
// workspaces and generates again.
//
//   Lmge lmge(options, utterance, diphone, natural);
//   ... append one record per frame to *lmge.FrameSequence("spectrum")
//   and *lmge.FrameSequence("me"), generate ...
//   if (!lmge.Initialize(&set.mcep, &set.ap) ||
//       !lmge.Run(set.voicing, models, &diagnostics)) ...
//
// Options: the section "lmge" with the numbers "s_l", "s_m", "s_u", the
// integer "swop_frame_shift", the boolean "use_join_cost", optionally
// "iterations" (3) and "cepstral_warping" (only "time" aligns; the update
// needs it); the top-level integer "engine_sample_rate". Missing required
// options are configuration errors that end the process.

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "engine/hmm/synthesizer_common/lmge_algorithm.h"
#include "engine/hmm/synthesizer_common/lmge_weight_function.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {

// The natural tracks of an utterance, each frame its static channels, then
// the deltas, then the delta-deltas. Not owned; either may be null, which
// fails Initialize.
struct LmgeNaturalTracks {
  const Track* spectrum = nullptr;
  const Track* me = nullptr;
};

// Per dimension of the spectral stream, per iteration the mean error sum
// of the PDFs over the iterations so far.
using LmgeDiagnostics = std::vector<std::vector<float>>;

class Lmge {
 public:
  // Borrows all three; reads the "lmge" section's shape parameters and
  // iteration count.
  Lmge(const TreeMap& options, const LinguisticUtterance& utterance,
       bool diphone, const LmgeNaturalTracks& natural);
  Lmge(const Lmge&) = delete;
  Lmge& operator=(const Lmge&) = delete;

  // Registers the workspaces of the spectral and mixed-excitation streams
  // and makes the weight function. False, logged, for a missing natural
  // track, natural tracks whose shape is not the streams', a stream
  // without three windows' values per frame, or a frame shift that is not
  // positive. A mixed-excitation workspace without parameters (none
  // generated) is left out of the refinement.
  bool Initialize(hmm::MlpgWorkspace* spectrum, hmm::MlpgWorkspace* me);
  // Runs the iterations over `models`, whose states the update changes.
  // Fills `diagnostics` when given. False, logged, before a successful
  // Initialize or when a step fails; the workspaces then keep what was
  // written.
  bool Run(const BitVector& voiced, hmm::ModelList* models,
           LmgeDiagnostics* diagnostics);

  // The frame records of a stream ("spectrum", "me"), made empty on first
  // use.
  std::vector<LmgeFrameRecord>* FrameSequence(const std::string& stream) {
    return &sequences_[stream];
  }
  const std::vector<LmgeFrameRecord>& Sequence(const std::string& stream) const;
  const LmgeTrackMap& tracks() const { return tracks_; }
  uint32_t iterations() const { return iterations_; }

 private:
  // Copies a workspace's generated statics into the working track.
  void CopyToTrack(const std::string& name, const hmm::MlpgWorkspace& ws);
  bool Align();

  std::unordered_map<std::string, std::vector<LmgeFrameRecord>> sequences_;
  const TreeMap& options_;
  const TreeMap* section_;  // null when "lmge" is not a section
  const LinguisticUtterance& utterance_;
  std::unordered_map<std::string, const Track*> natural_;
  LmgeTrackMap tracks_;
  std::vector<double> shape_;
  std::unique_ptr<LmgeWeightFunction> weights_;
  bool diphone_;
  uint32_t iterations_ = 3;
  LmgeWorkspaceMap workspaces_;
  float frame_shift_ = 0.0f;
  int natural_frames_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_H_
