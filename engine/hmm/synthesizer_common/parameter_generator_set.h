// ParameterGeneratorSet: the parameter-generation workspaces of one
// utterance of the HMM synthesizer and the per-frame data that goes with
// them, all arrays of the workspaces carved from one zero-filled buffer.
//
//   set.mcep.frames = ...; set.mcep.values_per_frame = ...; (every stream)
//   set.AllocateWorkspace(frame_period, true, excitation_type, gv...);
//   MlParameterGenerator::Generate(&set.mcep, ...);

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_PARAMETER_GENERATOR_SET_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_PARAMETER_GENERATOR_SET_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/common/core/bit_vector.h"
#include "engine/hmm/core/gv_model.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"

namespace speech {
namespace lyrra {

struct ParameterGeneratorSet {
  ParameterGeneratorSet() = default;
  ParameterGeneratorSet(const ParameterGeneratorSet&) = delete;
  ParameterGeneratorSet& operator=(const ParameterGeneratorSet&) = delete;

  // Sizes the streams in use from their frames and dimensions (set by the
  // caller) and lays them over one zero-filled buffer followed by
  // `samples_per_frame` floats of frame samples. The aperiodicity stream
  // is in use when `aperiodicity` is set and the excitation type is not 3,
  // the static fourth stream when both flags are set. The GV models may be
  // null.
  void AllocateWorkspace(int samples_per_frame, bool aperiodicity,
                         int excitation_type, const hmm::GvModel* mcep_gv,
                         const hmm::GvModel* lf0_gv, const hmm::GvModel* ap_gv,
                         bool fourth);

  hmm::MlpgWorkspace mcep;
  hmm::MlpgWorkspace lf0;
  hmm::MlpgWorkspace ap;
  // Static only: its values per frame equal its static dimension.
  hmm::MlpgWorkspace fourth;
  BitVector voicing;  // one bit per frame, set when voiced
  std::vector<float> f0;  // Hz per frame, 0 unvoiced
  BitVector silence;  // one bit per frame, set for silence models
  // Per frame the pole-scaling values of the mel-cepstral stream (the
  // first one counts); empty frames mean none.
  std::vector<std::vector<float>> mcep_scale_factors;
  // One frame of excitation, at the tail of `buffer`.
  float* frame_samples = nullptr;
  int current_frame = 0;
  std::unique_ptr<int16_t[]> sample_buffer;  // one frame of output
  int pending_samples = 0;
  std::unique_ptr<float[]> buffer;
  int64_t buffer_floats = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_PARAMETER_GENERATOR_SET_H_
