// LmgeAlgorithm: one update pass of the LMGE refinement (lmge.h). Over the
// voiced frames it accumulates, per state PDF (state index within its
// model, PDF index), the weighted error of the generated parameters
// against the aligned natural ones and its correlation with the offset of
// the PDF mean; it then moves the states' spectral and mixed-excitation
// means and variances by these statistics and writes them frame by frame
// into the generation workspaces.

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_ALGORITHM_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_ALGORITHM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/hmm/core/model.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "engine/hmm/synthesizer_common/lmge_weight_function.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {

class Lmge;

// One generated frame of a stream: its state's index within the model, the
// state's PDF index in the stream and the PDF's means (all dimensions).
struct LmgeFrameRecord {
  void Reset() {
    state = 0;
    pdf = 0;
    means.clear();
    name.clear();
  }
  int32_t state = 0;
  int32_t pdf = 0;
  std::vector<double> means;
  std::string name;
};

using LmgeTrackMap = std::unordered_map<std::string, std::unique_ptr<Track>>;
using LmgeWorkspaceMap = std::unordered_map<std::string, hmm::MlpgWorkspace*>;
// Per state index, per PDF index, one value per dimension.
using LmgeStatistics = std::map<int, std::map<int, std::vector<double>>>;

class LmgeAlgorithm {
 public:
  // Borrows all four; `tracks` holds the generated tracks ("spectrum",
  // "me", with dynamic features) and the aligned natural ones
  // ("spectrum_natural_align", "me_natural_align") of every stream that
  // `workspaces` holds.
  LmgeAlgorithm(const BitVector& voiced, const LmgeTrackMap& tracks,
                const LmgeWorkspaceMap& workspaces,
                const LmgeWeightFunction& weights);

  // Accumulates over the frames of the generated and aligned spectra, the
  // frame records of `lmge` being one per frame. Always true.
  bool Initialize(const Lmge& lmge);
  // Updates every state of the models, then writes the new means and
  // precisions into the workspaces. False, logged, when the models' frames
  // are not the workspaces'.
  bool Apply(hmm::ModelList* models);
  // The error sums of a stream key ("spectrum_natural_align", ...).
  const LmgeStatistics& Errors(const std::string& key) {
    return errors_[key];
  }

 private:
  void Accumulate(const std::string& key, int channels,
                  const LmgeFrameRecord& record, const Track& generated,
                  const Track& natural, int t);
  bool UpdateState(const std::string& key, int s, hmm::MultiSpaceState* state);
  bool WriteBack(const std::string& key, const hmm::ModelList& models);
  // The workspace stream of a key: the text before its first '_'.
  static std::string StreamOf(const std::string& key);
  int Channels(const std::string& key) const;

  const BitVector& voiced_;
  const LmgeTrackMap& tracks_;
  const LmgeWorkspaceMap& workspaces_;
  const LmgeWeightFunction& weights_;
  std::unordered_map<std::string, LmgeStatistics> errors_;
  std::unordered_map<std::string, LmgeStatistics> correlations_;
  std::unordered_map<std::string, std::map<int, std::map<int, uint32_t>>>
      counts_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_LMGE_ALGORITHM_H_
