// PDF-to-speech conversion: the utterance HMM of a synthesis state (models
// with state PDFs and durations) becomes the per-frame data the vocoder
// reads, in the state's parameter-generator set: voicing and silence flags,
// the generated log-F0 trajectory and the F0 contour in Hz, the generated
// mel-cepstra (with pole-scaling values when a scale file is named) and
// the generated mixed-excitation trajectory; for the "cougar" hybrid the
// trajectories are then refined towards natural tracks.
//
//   Pdf2SpeechConverter<StandardHmmVoiceTraits>::Convert(&state, voice,
//                                                        inputs);

#ifndef ENGINE_HMM_SYNTHESIZER_PDF2SPEECH_CONVERTER_H_
#define ENGINE_HMM_SYNTHESIZER_PDF2SPEECH_CONVERTER_H_

#include <string>

#include "engine/common/core/tree_map.h"
#include "engine/hmm/synthesizer/hmm_synthesis_state.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/hmm/synthesizer_common/lmge.h"
#include "engine/hmm/voice_modification/hmm_voice_modification.h"

namespace speech {
namespace lyrra {

// What a conversion reads besides the state and the voice; everything may
// be left empty.
struct Pdf2SpeechInputs {
  // The conversion options: "no_gv_for_excitation_and_f0",
  // "param_scale_factors_file" (the voice's scale_postfilter then scales
  // the mel-cepstra), and what F0 generation reads.
  const TreeMap* options = nullptr;
  // Its F0 modification runs on the log-F0 stream when given.
  const hmm::HmmVoiceModification* modification = nullptr;
  // For the "cougar" hybrid: the natural tracks the refinement pulls
  // towards (taken as given, never from option values), and the
  // diagnostics it fills when given.
  LmgeNaturalTracks natural_tracks;
  LmgeDiagnostics* diagnostics = nullptr;
};

// The frame and sample-rate rule of the aperiodicity spectrum: 512 at
// 16000 Hz, 2048 at 22050 and 44100 Hz; 0, logged, for any other rate.
int ApFftSize(int sample_rate);

template <typename Traits>
class Pdf2SpeechConverter {
 public:
  // Fills state->generator_set() once: a set that already holds its
  // workspace returns true at once. The state is initialised and holds
  // the utterance's models. False after one logged error; the set then
  // keeps what was written and the state is to be discarded.
  static bool Convert(HmmSynthesisState* state,
                      const hmm::SpecializedHmmVoice<Traits>& voice,
                      const Pdf2SpeechInputs& inputs);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_PDF2SPEECH_CONVERTER_H_
