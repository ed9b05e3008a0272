// Whole-utterance waveform conversion: the utterance HMM of a synthesis
// state becomes parameter trajectories (PDF-to-speech), which the state's
// vocoder data renders frame by frame into a wave of N x P samples (N
// generated frames, P the frame period): frames 1 .. N - 2 fill samples
// from 0, the last 2 P stay 0. The F0 contour and, on request, the
// generated mel-cepstra and excitation parameters are kept as tracks.

#ifndef ENGINE_HMM_SYNTHESIZER_PDFS_TO_WAVE_H_
#define ENGINE_HMM_SYNTHESIZER_PDFS_TO_WAVE_H_

#include "engine/common/core/tree_map.h"
#include "engine/hmm/synthesizer/hmm_synthesis_state.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/hmm/synthesizer_common/lmge.h"
#include "engine/hmm/voice_modification/hmm_voice_modification.h"
#include "engine/ling_arch/shared_wave_data.h"
#include "engine/ling_arch/track.h"

namespace speech {
namespace lyrra {
namespace hmm {

// `options` (the conversion options), `modification` and `lmge` (filled
// by the "cougar" refinement) may be null, as may the three tracks; the excitation track is filled only beside the
// parameter track, for mixed excitation of a type other than 3. With
// "param_scale_factors_file" in the options the vocoder scales the
// mel-cepstra, set by "apply_mcep_hp_filter", "mcep_do_deemphasis" and
// "param_scale_over_emphasis". False, with nothing written, when
// PDF-to-speech fails.
template <typename Traits>
bool ConvertPdfsToWave(HmmSynthesisState* state,
                       const SpecializedHmmVoice<Traits>& voice,
                       const TreeMap* options,
                       const HmmVoiceModification* modification,
                       SharedWaveData* wave, Track* parameters,
                       Track* excitation, Track* f0, LmgeDiagnostics* lmge);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_PDFS_TO_WAVE_H_
