// EmbeddedHmmSynthesisState: the per-utterance state of the embedded HMM
// synthesizer. Beside what CommonHmmSynthesisState holds it owns the
// utterance's parameter streams and the vocoder data that turns them into
// samples, and delivers those samples buffer by buffer.
//
//   EmbeddedHmmSynthesisState state(voice, params, &utterance);
//   if (!state.Init()) ...
//   ... fill state.streams(), AllocateFrameBuffers(frame period) ...
//   while (state.status() is neither kFailed nor kFinished)
//     n = state.SynthesizeNextBuffer(buffer, capacity);

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIS_STATE_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIS_STATE_H_

#include <cstdint>
#include <memory>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/core/common_hmm_synthesis_state.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/embedded_synthesizer/embedded_parameter_streams.h"
#include "engine/hmm/embedded_synthesizer/embedded_vocoder_data.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

class EmbeddedHmmSynthesisState : public hmm::CommonHmmSynthesisState {
 public:
  // Borrows all three; they must outlive the state.
  EmbeddedHmmSynthesisState(const hmm::HmmVoice& voice, const TreeMap& params,
                            LinguisticUtterance* utterance);
  ~EmbeddedHmmSynthesisState() override;

  // The base's initialisation ("Core HMM state initialization failed!"),
  // empty parameter streams, then the vocoder data's set-up. False,
  // logged, when a step fails; a state is initialised once.
  bool Init();

  // Up to `capacity` further samples of the utterance into out; the
  // number written. Frames 1 to N - 2 of the N frames give the frame
  // period's samples each; a frame that does not fit is kept and handed
  // out by the next calls. The status becomes kFinished on the call that
  // delivers the last sample, kFailed (0 returned) when a vocoder step
  // fails; from then on every call returns 0 and writes nothing. With
  // "no_vocoder", or fewer than two frames, the utterance is finished at
  // once without samples.
  int SynthesizeNextBuffer(int16_t* out, int capacity);

  // Null until Init.
  EmbeddedParameterStreams* streams() const { return streams_.get(); }
  EmbeddedVocoderData* vocoder_data() { return &vocoder_data_; }

 private:
  // Frame 0: the initial F0, the first excitation and the spectral
  // priming. False when a step fails.
  bool Start();

  std::unique_ptr<EmbeddedParameterStreams> streams_;
  EmbeddedVocoderData vocoder_data_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIS_STATE_H_
