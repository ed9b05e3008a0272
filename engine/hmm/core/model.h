// The per-segment HMM of an utterance: per emitting state the Gaussians of
// the PDFs the decision trees chose (log-F0, spectrum, mixed excitation),
// their pool indices and the state's duration in frames; per model the
// segment's full-context label, its total frames, its prosody-modification
// kind and the speaker-adaptation transforms its PDFs are adapted with.
//
//   hmm::Model* model = new hmm::Model(5, transforms,
//                                     &voice.regression_class_mapping());
//   model->set_name(label);
//   ... fill model->state(i) ...
//   list->models().emplace_back(model);

#ifndef ENGINE_HMM_CORE_MODEL_H_
#define ENGINE_HMM_CORE_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/regression_class_mapping.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/pdf_pools/standard_pdf_pool.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

// One emitting state.
struct MultiSpaceState {
  Gaussian lf0;
  bool voiced = false;
  // The voiced-space weight that comes with the log-F0 PDF from its pool.
  float voiced_weight = 0.0f;
  Gaussian mcp;
  Gaussian me;
  uint32_t duration = 0;  // frames
  // Pool indices of the state's PDFs; duration_pdf is the same in every
  // state of a model.
  int32_t duration_pdf = 0;
  int32_t lf0_pdf = 0;
  int32_t mcp_pdf = 0;
  int32_t me_pdf = 0;
};

// A fixed number of states; copies are deep.
template <typename State>
class Hmm {
 public:
  Hmm() = default;
  explicit Hmm(uint32_t num_states) : states_(num_states) {}

  uint32_t num_states() const { return static_cast<uint32_t>(states_.size()); }
  const std::vector<State>& states() const { return states_; }
  State& state(uint32_t i) { return states_[i]; }
  const State& state(uint32_t i) const { return states_[i]; }

 private:
  std::vector<State> states_;
};

class Model : public Hmm<MultiSpaceState> {
 public:
  // Prosody-modification kinds (bits): F0 given, duration given.
  enum Kind { kNone = 0, kF0 = 1, kDuration = 2, kF0AndDuration = 3 };

  // Neither pointer is owned; both may be null.
  Model(uint32_t num_states, const SpeakerTransformsProto* transforms,
        const RegressionClassMapping* mapping);

  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  // Total frames: the sum of the state durations as last set.
  int32_t duration() const { return duration_; }
  void set_duration(int32_t frames) { duration_ = frames; }
  int kind() const { return kind_; }
  void set_kind(const int& kind) { kind_ = kind; }
  const SpeakerTransformsProto* transforms() const { return transforms_; }
  const RegressionClassMapping* mapping() const { return mapping_; }

  // Rescales the state durations to about `target` frames in total, each
  // state at least 1 frame, carrying the rounding error in *remainder (read
  // and updated; callers pass one remainder through an utterance), and
  // stores duration_pdf into every state. Then, when `copycat` is given
  // and kind() has the duration bit, takes the measured durations of the
  // segment's features: "state_starts" and "state_ends" (seconds per
  // state) or else "val_duration" (seconds for the segment). False, logged,
  // on a missing, mismatched, negative or unusable copycat feature; the
  // rescale has then already happened. `params` gives the frame length.
  bool SetCopycatDurations(const SynthesisControlParams& params,
                           uint32_t target, int duration_pdf,
                           const TreeMap* copycat, float* remainder);
  bool SetCopycatDurations(const SynthesisControlParams& params, float target,
                           int duration_pdf, const TreeMap* copycat,
                           float* remainder);

  // When `copycat` is given and kind() has the duration bit, replaces the
  // state durations with the measured ones of the segment's features, as
  // SetCopycatDurations does after its rescale; otherwise true, unchanged.
  bool CopyDurations(const SynthesisControlParams& params,
                     const TreeMap* copycat);

  // Copies the PDFs (log-F0, voicing and its weight, spectrum, mixed
  // excitation) of every state of `custom`, keeping durations and indices.
  // False, logged, and nothing copied when the state counts differ.
  bool CopyCustomStates(const Hmm<MultiSpaceState>& custom);

  // Adapts one PDF in place with transform number transform_id (from
  // RegressionClassMapping::GetTransform; 0: no transform, nothing done).
  // On failure, logged, the PDF is unchanged.
  bool ApplyTransform(const SynthesisControlParams& params, int transform_id,
                      Gaussian* pdf) const;

 private:
  bool SetStateCopycat(const SynthesisControlParams& params,
                       const TreeMap& copycat);
  bool SetSegmentCopycat(const SynthesisControlParams& params,
                         const TreeMap& copycat);
  // The states' copycat frames and their sum; fails, logged, for a sum
  // past the model duration's range.
  bool SetCopycatFrames(const std::vector<uint32_t>& frames, int64_t total);

  const SpeakerTransformsProto* transforms_;
  const RegressionClassMapping* mapping_;
  std::string name_;
  int32_t duration_ = 0;
  int kind_ = kNone;
};

// The models of one utterance, in segment order, with running totals the
// callers keep. Null entries are allowed.
class ModelList {
 public:
  ModelList() = default;
  ModelList(const ModelList&) = delete;
  ModelList& operator=(const ModelList&) = delete;

  std::vector<std::unique_ptr<Model>>& models() { return models_; }
  const std::vector<std::unique_ptr<Model>>& models() const { return models_; }
  int32_t total_states() const { return total_states_; }
  void set_total_states(int32_t states) { total_states_ = states; }
  int32_t total_frames() const { return total_frames_; }
  void set_total_frames(int32_t frames) { total_frames_ = frames; }

  // Destroys every model and zeroes both totals.
  void Clear();

 private:
  std::vector<std::unique_ptr<Model>> models_;
  int32_t total_states_ = 0;
  int32_t total_frames_ = 0;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_MODEL_H_
