// The "ap_server" mixed excitation of the HMM synthesizer: per frame the
// aperiodicity-driven pulse and noise mix of MeApExcitation, from the F0
// contour and either the band aperiodicities (dB, or linear with
// use_linear_ap) or, when the static fourth stream is present, a per-bin
// aperiodicity spectrum in dB.

#ifndef ENGINE_HMM_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_
#define ENGINE_HMM_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_

#include <cstdint>
#include <memory>

#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/dsp/me_ap_excitation.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"

namespace speech {
namespace lyrra {

class AperiodicMixedExcitation {
 public:
  // A generator for the voice's sample rate; false, logged, when it cannot
  // be set up.
  bool Initialize(const hmm::HmmVoice& voice);

  // Frame 0 (starting the utterance in the generator), then each later
  // frame in order, into frame_period samples of out. When the generator
  // makes no frame, out is zeroed and the result is false.
  bool GenerateFirstFrame(const SynthesisControlParams& control,
                          const ParameterGeneratorSet& set, float* out,
                          bool silent);
  bool GenerateFrame(const SynthesisControlParams& control,
                     const ParameterGeneratorSet& set, float* out,
                     bool silent);

  // The aperiodicity form the next frame uses (dsp::me's kBandDb ...).
  static int ApType(const SynthesisControlParams& control,
                    const ParameterGeneratorSet& set);

  int32_t frame_counter() const { return frame_counter_; }

 private:
  bool Generate(const SynthesisControlParams& control,
                const ParameterGeneratorSet& set, float* out, bool silent,
                bool first);

  std::unique_ptr<dsp::me::MeApExcitation> excitation_;
  int32_t frame_counter_ = 0;
  int num_bands_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_
