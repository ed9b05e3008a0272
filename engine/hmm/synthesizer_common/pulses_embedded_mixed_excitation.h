// The "ap_embedded_pulses" mixed excitation: the embedded mixed excitation
// over the pulse train and noise of a pulse generator.
//
//   PulsesEmbeddedMixedExcitation excitation;
//   if (!excitation.Initialize(voice)) ...;
//   excitation.GenerateFirstFrame(set, out);     // frame 0
//   excitation.GenerateFrame(set, out);          // every later frame
//
// The noise is the pulse generator's, reseeded with 814 at every first
// frame.

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_PULSES_EMBEDDED_MIXED_EXCITATION_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_PULSES_EMBEDDED_MIXED_EXCITATION_H_

#include <cstdint>
#include <vector>

#include "engine/hmm/dsp/me_pulses_excitation.h"
#include "engine/hmm/synthesizer_common/embedded_mixed_excitation.h"

namespace speech {
namespace lyrra {

struct PulsesEmbeddedSource {
  using Generator = dsp::me::MePulsesExcitation;
  using Counter = uint32_t;
  static void Start(Generator* pulses, const float* f0, uint32_t frames) {
    pulses->Reset(f0, frames);
  }
  static void First(Generator* pulses, std::vector<float>* pulse,
                    std::vector<float>* noise) {
    pulses->AdvanceFrame(pulse, noise);
  }
  static void Next(Generator* pulses, std::vector<float>* pulse,
                   std::vector<float>* noise) {
    pulses->GenerateFrame(pulse, noise);
  }
  static void Shift(Generator* pulses, uint32_t n) { pulses->ShiftBuffers(n); }
};

extern template class EmbeddedExcitationCore<PulsesEmbeddedSource>;
extern template class EmbeddedMixedExcitation<PulsesEmbeddedSource>;

using PulsesEmbeddedMeCore = EmbeddedExcitationCore<PulsesEmbeddedSource>;
using PulsesEmbeddedMixedExcitation =
    EmbeddedMixedExcitation<PulsesEmbeddedSource>;

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_PULSES_EMBEDDED_MIXED_EXCITATION_H_
