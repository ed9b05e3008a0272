// The embedded synthesizer's "ap_embedded" mixed excitation: the shared
// embedded excitation core (band-filtered cosine pulses and noise) over a
// streaming generator that keeps only a short F0 history, so each frame
// takes constant memory. It reads the aperiodicity stream of the state's
// parameter streams itself, one frame per call.
//
//   excitation.Initialize(voice);
//   f0s = initial_f0_count() F0s from the frame on;
//   excitation.GenerateFirstFrames(control, &streams, f0s, frame);
//   per later frame: excitation.GenerateFrame(control, &streams, f0, frame)
//     with the F0 initial_f0_count() - 1 frames ahead.
//
// The noise restarts at seed 814 with every utterance.

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/dsp/cosine_excitation_generator.h"
#include "engine/hmm/embedded_synthesizer/embedded_parameter_streams.h"
#include "engine/hmm/synthesizer_common/embedded_mixed_excitation.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {

// The streaming generator's frame cycle for the core: F0s come by push.
struct StreamingCosineSource {
  using Generator = StreamingCosineExcitationGenerator;
  using Counter = uint32_t;
  static void Start(Generator* generator, const float*, uint32_t frames) {
    generator->Start(frames);
  }
  static void First(Generator* generator, std::vector<float>* pulse,
                    std::vector<float>* noise) {
    generator->GenerateFirstFrame(pulse->data(), noise->data());
  }
  static void Next(Generator* generator, std::vector<float>* pulse,
                   std::vector<float>* noise) {
    generator->GenerateFrame(pulse->data(), noise->data());
  }
  static void Shift(Generator* generator, uint32_t n) { generator->Shift(n); }
};

using EmbeddedMeCore = EmbeddedExcitationCore<StreamingCosineSource>;

class CosineEmbeddedMixedExcitation {
 public:
  // The core for the voice's rate and frame period: 16000 and 22050 Hz
  // only. False, logged, otherwise.
  bool Initialize(const HmmVoice& voice);

  // k + 3 for k = ceil((taps + frame period) / frame period); 0 before a
  // successful Initialize.
  uint32_t initial_f0_count() const;

  // Starts the utterance (one frame per excitation PDF) over exactly
  // initial_f0_count() F0s and writes frame 0. False, logged, for another
  // count, an utterance without frames or a failed set-up.
  bool GenerateFirstFrames(const SynthesisControlParams& control,
                           EmbeddedParameterStreams* streams,
                           const std::vector<float>& f0s, float* frame);
  // The next frame; `f0` then joins the F0 history. False, logged, like
  // the first frames.
  bool GenerateFrame(const SynthesisControlParams& control,
                     EmbeddedParameterStreams* streams, float f0,
                     float* frame);

  const EmbeddedMeCore* core() const { return core_.get(); }
  uint32_t frame() const { return frame_; }

 private:
  std::unique_ptr<EmbeddedMeCore> core_;
  uint32_t frame_ = 0;
};

}  // namespace embedded
}  // namespace hmm

extern template class EmbeddedExcitationCore<
    hmm::embedded::StreamingCosineSource>;

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
