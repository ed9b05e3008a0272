/*
 * Wraps PulseNoiseExcitation for the embedded vocoder. Initialize hands it the voice's sample rate
 * and frame period, and both frame methods forward the F0 unchanged, so the first frame gets no
 * different treatment here.
 */
#include "engine/hmm/embedded_synthesizer/basic_pulse_excitation.h"

namespace speech {
namespace lyrra {

bool BasicPulseExcitation::Initialize(const hmm::HmmVoice& voice) {
  hmm::MlsaVocoderParams params;
  params.sample_rate = voice.GetSampleRate();
  params.frame_period = voice.GetFramePeriod();
  return generator_.Initialize(params);
}

bool BasicPulseExcitation::GenerateFirstFrames(float f0, float* out) {
  generator_.GenerateFrame(f0, out);
  return true;
}

bool BasicPulseExcitation::GenerateFrame(float f0, float* out) {
  generator_.GenerateFrame(f0, out);
  return true;
}

}  // namespace lyrra
}  // namespace speech
