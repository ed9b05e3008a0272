// BasicPulseExcitation: the default excitation of the embedded vocoder, a
// pulse train of height sqrt(period) at each frame's pitch period (gliding
// from the previous voiced frame's) or, unvoiced, white noise (Gaussian by
// default, else the +-1 M-sequence). The first voiced frame after an
// unvoiced one is still noise.
//
//   BasicPulseExcitation excitation;
//   excitation.Initialize(voice);
//   excitation.GenerateFirstFrames(f0_0, frame);
//   excitation.GenerateFrame(f0_i, frame);   // frames 1, 2, ...

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_BASIC_PULSE_EXCITATION_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_BASIC_PULSE_EXCITATION_H_

#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer_common/pulse_noise_excitation.h"

namespace speech {
namespace lyrra {

class BasicPulseExcitation {
 public:
  // Takes the voice's rate and frame period and starts afresh; true.
  bool Initialize(const hmm::HmmVoice& voice);

  // One frame period of excitation for `f0` Hz (0: unvoiced) into out;
  // true. The first frame after Initialize starts the pitch tracking.
  bool GenerateFirstFrames(float f0, float* out);
  bool GenerateFrame(float f0, float* out);

  void set_gaussian(bool gaussian) { generator_.set_gaussian(gaussian); }

 private:
  PulseNoiseExcitation generator_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_BASIC_PULSE_EXCITATION_H_
