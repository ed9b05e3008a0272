// The streaming generation's set-up for one utterance: the per-state PDFs
// of the state's models become per-frame (mean, precision) sequences in
// its EmbeddedParameterStreams, with the frames' voicing, the dynamic
// features switched off at the utterance's edges (spectrum, mixed
// excitation) and across unvoiced frames (log F0), the delta log-F0 means
// scaled by "varscale_f0", the GV reference statistics when "use_gv", the
// voice modification's F0 change, and the three streams initialised.
//
// The mixed-excitation stream is used only when the voice carries one and
// the excitation is not the basic pulse (type 3).

#ifndef ENGINE_HMM_EMBEDDED_SYNTHESIZER_PDF2SPEECH_INITIALIZER_H_
#define ENGINE_HMM_EMBEDDED_SYNTHESIZER_PDF2SPEECH_INITIALIZER_H_

#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "engine/hmm/voice_modification/hmm_voice_modification.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {

// Values per frame of each stream's PDFs, as the voice's pools hold them.
struct StreamDimensions {
  int mcp = 0;
  int me = 0;
  int lf0 = 0;  // of the log-F0 PDFs: 3 for a GTD voice
};

// Prepares the state once: a state whose frame buffers exist is left as
// it is. The state is initialised and holds the utterance's models, whose
// PDFs have the given dimensions. False after a stream's own error or
// "Failed to perform F0 modification.".
bool InitializePdf2Speech(EmbeddedHmmSynthesisState* state,
                          const HmmVoice& voice,
                          const StreamDimensions& dimensions,
                          const HmmVoiceModification& modification);

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_EMBEDDED_SYNTHESIZER_PDF2SPEECH_INITIALIZER_H_
