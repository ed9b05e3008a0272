// EmbeddedVocoderData: the per-frame vocoder chain of one embedded
// synthesis state. It takes each frame's F0 from the log-F0 stream, runs
// the excitation that "excitation_type" selects and filters it with the
// MLSA filter into 16-bit samples.
//
// The excitations available are the server mixed excitation (type 0),
// the embedded mixed excitation (1) and the basic pulse excitation (3, the
// default); the Sonell types 5 to 7 are refused by Initialize, and 2, 4
// and other codes by the first frame, with "Unsupported excitation in
// embedded mode!".
//
//   EmbeddedVocoderData data;
//   data.Initialize(control, voice);
//   data.GenerateInitialF0s(state, &f0s);
//   data.GenerateFirstFrames(state, f0s, frame);
//   data.GenerateParameters(state);
//   for k = 1 ..: GenerateF0(state, k, &f0); GenerateFrame(state, f0, frame);
//                 FilterFrame(state, k, out);
//
// The streams read are the state's EmbeddedParameterStreams; the spectral
// stream's static dimension is the voice's static spectral order plus one.

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_VOCODER_DATA_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_VOCODER_DATA_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/dsp/core/dynamic_range_compression.h"
#include "engine/dsp/core/low_shelf_equalizer.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/core/synthesis_control_params.h"
#include "engine/hmm/dsp/mlsa_vocoder.h"
#include "engine/hmm/embedded_synthesizer/aperiodic_mixed_excitation.h"
#include "engine/hmm/embedded_synthesizer/basic_pulse_excitation.h"
#include "engine/hmm/embedded_synthesizer/cosine_embedded_mixed_excitation.h"
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"

namespace speech {
namespace lyrra {

class EmbeddedHmmSynthesisState;

// The F0 in Hz of a generated log-F0 value (hmm::LogF0ToF0); below 10 Hz
// it is 0, unvoiced.
float EmbeddedFrameF0(float log_f0, float lambda, float multiply, float add);

class EmbeddedVocoderData {
 public:
  EmbeddedVocoderData();
  ~EmbeddedVocoderData();
  EmbeddedVocoderData(const EmbeddedVocoderData&) = delete;
  EmbeddedVocoderData& operator=(const EmbeddedVocoderData&) = delete;

  // Sets up the MLSA filter for the voice's static spectral order and the
  // excitation of control.excitation_type. False, logged, for an
  // excitation not available.
  bool Initialize(const SynthesisControlParams& control,
                  const hmm::HmmVoice& voice);

  // The F0s of the first frames the excitation starts from: one, or for
  // the embedded mixed excitation its initial_f0_count() (false without
  // its set-up).
  bool GenerateInitialF0s(EmbeddedHmmSynthesisState* state,
                          std::vector<float>* f0s);
  // The first frame's excitation into `frame`. False, logged, for an
  // excitation not available, an F0 list of the wrong size or a failed
  // excitation step.
  bool GenerateFirstFrames(EmbeddedHmmSynthesisState* state,
                           const std::vector<float>& f0s, float* frame);
  // Primes the spectral stream and hands frame 0's spectrum to the
  // filter; true.
  bool GenerateParameters(EmbeddedHmmSynthesisState* state);

  // Frame `frame`'s F0 in Hz, 0 when it is unvoiced or comes out below
  // 10 Hz. The first voiced frame primes the log-F0 stream; each later
  // voiced frame takes the stream's next output. True.
  bool GenerateFirstF0(EmbeddedHmmSynthesisState* state, uint32_t frame,
                       float* f0);
  bool GenerateF0(EmbeddedHmmSynthesisState* state, uint32_t frame,
                  float* f0);
  // The next frame's excitation for `f0` into `frame`. False, logged, for
  // an excitation not available.
  bool GenerateFrame(EmbeddedHmmSynthesisState* state, float f0,
                     float* frame);
  // Advances the spectral stream to frame `frame` and filters the
  // excitation buffer into one frame period of samples at out. False when
  // the filter refuses the frame.
  bool FilterFrame(EmbeddedHmmSynthesisState* state, uint32_t frame,
                   int16_t* out);

  // One sample of the Sonell output chain: gain, the low-shelf equalizer
  // when asked, the compressor, truncation to 16 bits.
  int16_t FinishSample(const SynthesisControlParams& control, float sample);

  // Sets up the equalizer and the compressor of the Sonell output chain.
  // False, logged, for an unknown compression algorithm, which then only
  // clips.
  bool InitializeOutputChain(const SynthesisControlParams& control,
                             float sample_rate);

  BasicPulseExcitation* pulse_excitation() { return &pulse_excitation_; }
  const hmm::embedded::CosineEmbeddedMixedExcitation& embedded_excitation()
      const {
    return embedded_excitation_;
  }
  const hmm::embedded::AperiodicMixedExcitation& server_excitation() const {
    return server_excitation_;
  }
  uint32_t num_f0_frames() const { return num_f0_frames_; }
  int order() const { return order_; }

 private:
  // The log-F0 stream's output as F0 (EmbeddedFrameF0).
  float ConvertF0(const SynthesisControlParams& control,
                  const hmm::RlsMlParameterStream& stream) const;

  std::unique_ptr<hmm::MlsaVocoder> mlsa_vocoder_;
  hmm::embedded::CosineEmbeddedMixedExcitation embedded_excitation_;
  BasicPulseExcitation pulse_excitation_;
  hmm::embedded::AperiodicMixedExcitation server_excitation_;
  DynamicRangeCompression compressor_;
  LowShelfEqualizer equalizer_;
  uint32_t num_f0_frames_ = 0;
  int order_ = 0;
  float box_cox_lambda_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_VOCODER_DATA_H_
