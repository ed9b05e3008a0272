// VocoderData: the vocoder side of one utterance of the HMM synthesizer,
// an MLSA vocoder and the excitation that "excitation_type" selects
// (0 "ap_server", 1 "ap_embedded", 2 "ap_embedded_pulses", every other
// code the plain pulse-noise excitation). Frame data comes from the
// utterance's parameter-generator set.
//
//   VocoderData vocoder;
//   vocoder.Initialize(control, voice);
//   vocoder.ProcessFrame(control, &set);          // or StartUtterance
//   vocoder.GenerateFirstExcitation(control, set, set.frame_samples, silent);
//   vocoder.FilterFrame(control, &set, 0, out);   // or SynthesizeFrame
//   for t = 1 ..: GenerateExcitation, then FilterFrame / SynthesizeFrame
//
// The rows filtered are the mel-cepstral stream's static rows, order + 1
// values each.

#ifndef ENGINE_HMM_SYNTHESIZER_VOCODER_DATA_H_
#define ENGINE_HMM_SYNTHESIZER_VOCODER_DATA_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/dsp/mlsa_vocoder.h"
#include "engine/hmm/synthesizer/aperiodic_mixed_excitation.h"
#include "engine/hmm/synthesizer/cosine_embedded_mixed_excitation.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"
#include "engine/hmm/synthesizer_common/pulse_noise_excitation.h"
#include "engine/hmm/synthesizer_common/pulses_embedded_mixed_excitation.h"

namespace speech {
namespace lyrra {

class VocoderData {
 public:
  VocoderData() = default;
  VocoderData(const VocoderData&) = delete;
  VocoderData& operator=(const VocoderData&) = delete;
  ~VocoderData();

  // Creates the vocoder for the voice's static mel-cepstral order and sets
  // up the selected excitation. False, logged: "Failed to initialize
  // vocoder", "Failed to initialize mixed excitation (voicing strength)"
  // or "(aperiodicity)", or an "ap_server" excitation asked of a voice of
  // type 9.
  bool Initialize(const SynthesisControlParams& control,
                  const hmm::HmmVoice& voice);

  // Start of the whole-utterance path with pole scaling: attaches the
  // set's pole-scaling table when it has at least two frames, then
  // converts frame 0. False, logged, when the set's rows do not fit the
  // vocoder; the frames then give silence.
  bool StartUtterance(const SynthesisControlParams& control,
                      ParameterGeneratorSet* set, float over_emphasis_scale,
                      bool deemphasis, bool high_pass);
  // Start of the buffered path (and of the whole-utterance path without
  // pole scaling): converts frame 0. False as StartUtterance.
  bool ProcessFrame(const SynthesisControlParams& control,
                    ParameterGeneratorSet* set);

  // The excitation of frame 0, then of each later frame in order, into
  // out (frame_period samples). False when the excitation made no frame;
  // out then holds zeros.
  bool GenerateFirstExcitation(const SynthesisControlParams& control,
                               const ParameterGeneratorSet& set, float* out,
                               bool silent);
  bool GenerateExcitation(const SynthesisControlParams& control,
                          const ParameterGeneratorSet& set, float* out,
                          bool silent);

  // Whole-utterance path: sets the vocoder's frame index to t and filters
  // the set's frame samples with frame t's mel-cepstrum into
  // (*out)[*position ...], advancing *position.
  bool SynthesizeFrame(const SynthesisControlParams& control,
                       ParameterGeneratorSet* set, int t,
                       std::vector<int16_t>* out, int* position);
  // Buffered path: the same into frame_period samples at out, leaving the
  // frame index. False when the frame cannot be filtered; out then holds
  // no samples of this frame.
  bool FilterFrame(const SynthesisControlParams& control,
                   ParameterGeneratorSet* set, int t, int16_t* out);

  hmm::MlsaVocoder* vocoder() { return vocoder_.get(); }
  int order() const { return order_; }
  int excitation_type() const { return excitation_type_; }
  const PulseNoiseExcitation& plain_excitation() const { return plain_; }
  const AperiodicMixedExcitation& aperiodic_excitation() const {
    return aperiodic_;
  }
  const CosineEmbeddedMixedExcitation& cosine_excitation() const {
    return cosine_;
  }
  const PulsesEmbeddedMixedExcitation& pulses_excitation() const {
    return pulses_;
  }

 private:
  bool Start(const SynthesisControlParams& control,
             ParameterGeneratorSet* set);
  bool Excitation(const SynthesisControlParams& control,
                  const ParameterGeneratorSet& set, float* out, bool silent,
                  bool first);
  // Frame t's row and voicing, or null when it cannot be filtered.
  float* Row(ParameterGeneratorSet* set, int t) const;

  std::unique_ptr<hmm::MlsaVocoder> vocoder_;
  PulseNoiseExcitation plain_;
  AperiodicMixedExcitation aperiodic_;
  CosineEmbeddedMixedExcitation cosine_;
  PulsesEmbeddedMixedExcitation pulses_;
  int order_ = 0;
  int excitation_type_ = kPulses;
  bool rows_fit_ = false;  // the last started utterance's rows fit
};

// The static order of the voice's mel-cepstral rows: its spectral
// dimension over the stream's windows, less one.
int StaticSpectralOrder(const hmm::HmmVoice& voice);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_VOCODER_DATA_H_
