// SynthesisOutput: the result of one request as it moves from the text
// normaliser through the synthesizer to the service.
//
// The text normaliser makes it and fills the utterance (tokens and words),
// the user lexicon (the request's own entries) and the transform; the
// synthesizer's front end adds syllables, phonemes and specifications to
// the utterance, and the back end the audio. The service owns it for the
// request.

#ifndef ENGINE_SYNTHESIZER_SYNTHESIS_OUTPUT_H_
#define ENGINE_SYNTHESIZER_SYNTHESIS_OUTPUT_H_

#include <memory>

#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/shared_wave_data.h"
#include "engine/ling_arch/track.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "speech/lyrra/public/glossway_markup.pb.h"

namespace speech {
namespace lyrra {

struct SynthesisOutput {
  SynthesisOutput() = default;
  SynthesisOutput(const SynthesisOutput&) = delete;
  SynthesisOutput& operator=(const SynthesisOutput&) = delete;
  // Frees the wave, the tracks, the utterance, the transform, then the
  // user lexicon.
  ~SynthesisOutput();

  // The request's linguistic utterance.
  std::unique_ptr<LinguisticUtterance> utterance;
  // The audio handle of a whole-waveform synthesis; null until a back end
  // makes one.
  std::unique_ptr<SharedWaveData> wave;
  // The track a unit-selection waveform generation makes; null until then.
  std::unique_ptr<Track> unit_track;
  // The parameter track the HMM back ends make (the F0 per frame); null
  // until then.
  std::unique_ptr<Track> parameter_track;
  // Set by a unit-selection back end once units are chosen.
  bool units_ready = false;
  // The n-best unit path whose units are used.
  int path_index = 0;
  // Copy synthesis: the whole-utterance HMM road follows the durations and
  // F0 targets that the segments' "uf" maps carry where their "morph"
  // flags ask for them.
  bool copycat = false;
  // The request's own lexicon entries, asked before the voice's lexicon.
  CombinedLexicon user_lexicon;
  // A copy of the request markup's transform; null when it had none, and
  // then no speaker transform is applied.
  std::unique_ptr<markup::Transform> transform;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_SYNTHESIS_OUTPUT_H_
