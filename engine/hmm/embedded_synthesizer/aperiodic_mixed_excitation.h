// The embedded synthesizer's "ap_server" mixed excitation: it collects the
// utterance's F0s and band aperiodicities frame by frame into
// whole-utterance arrays and lets MeApExcitation make each frame from
// them. It reads the aperiodicity stream of the state's parameter streams
// itself, one frame per call.
//
//   excitation.Initialize(voice);
//   excitation.GenerateFirstFrames(control, &streams, f0s, frame, false);
//   per later frame: excitation.GenerateFrame(control, &streams, f0, frame,
//                                             false);

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/dsp/me_ap_excitation.h"
#include "engine/hmm/embedded_synthesizer/embedded_parameter_streams.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {

class AperiodicMixedExcitation {
 public:
  // The generator for the voice's rate; false, with "Failed to initialize
  // mixed excitation", when it cannot be set up.
  bool Initialize(const HmmVoice& voice);

  // Starts the utterance (one frame per excitation PDF) with the initial
  // F0s at its start (no more than the frames) and writes frame 0 into
  // `frame`. The flag goes to the generator. False, logged, when the
  // stream holds fewer aperiodicities than the voice's bands.
  bool GenerateFirstFrames(const SynthesisControlParams& control,
                           EmbeddedParameterStreams* streams,
                           const std::vector<float>& f0s, float* frame,
                           bool flag);
  // The next frame at `f0`; its row and F0 also stand in for the next
  // frame's until that call. True.
  bool GenerateFrame(const SynthesisControlParams& control,
                     EmbeddedParameterStreams* streams, float f0, float* frame,
                     bool flag);

  const std::vector<float>& f0s() const { return f0s_; }
  const std::vector<float>& aperiodicities() const { return aperiodicities_; }
  uint32_t frame() const { return frame_; }

 private:
  std::unique_ptr<dsp::me::MeApExcitation> generator_;
  uint32_t frame_ = 0;
  int num_bands_ = 0;
  std::vector<float> f0s_;
  std::vector<float> aperiodicities_;  // one row of the dimension per frame
  dsp::me::ApMatrix aperiodicity_view_;
};

// False, with one error, when the excitation stream's static dimension is
// below `bands`: the excitations read that many values per frame.
bool CheckExcitationBands(const EmbeddedParameterStreams& streams, int bands);

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_
