// The "ap_embedded" mixed excitation of the HMM synthesizer: the embedded
// mixed excitation over the cosine pulse train and the noise of a
// CosineExcitationGenerator. The output lags the generator's signals by 16
// samples.
//
//   CosineEmbeddedMixedExcitation excitation;
//   if (!excitation.Initialize(voice)) ...;
//   excitation.GenerateFirstFrame(set, out);     // frame 0
//   excitation.GenerateFrame(set, out);          // every later frame
//
// The noise is reseeded with 814 at every first frame.

#ifndef ENGINE_HMM_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
#define ENGINE_HMM_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_

#include <cstdint>
#include <vector>

#include "engine/hmm/dsp/cosine_excitation_generator.h"
#include "engine/hmm/synthesizer_common/embedded_mixed_excitation.h"

namespace speech {
namespace lyrra {

struct CosineEmbeddedSource {
  using Generator = hmm::CosineExcitationGenerator;
  using Counter = int32_t;
  static void Start(Generator* generator, const float* f0, uint32_t frames) {
    generator->Start(f0, frames);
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

extern template class EmbeddedExcitationCore<CosineEmbeddedSource>;
extern template class EmbeddedMixedExcitation<CosineEmbeddedSource>;

using EmbeddedMeCore = EmbeddedExcitationCore<CosineEmbeddedSource>;
using CosineEmbeddedMixedExcitation =
    EmbeddedMixedExcitation<CosineEmbeddedSource>;

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
