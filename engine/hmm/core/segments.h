// The segments of an utterance the HMM synthesizer speaks, one model each:
// the specification items, which the front end labels ("hmm_label") below
// the phonemes; an utterance built without them (a tool's or a test's)
// has its segments in the phoneme stream.

#ifndef ENGINE_HMM_CORE_SEGMENTS_H_
#define ENGINE_HMM_CORE_SEGMENTS_H_

#include "engine/ling_arch/linguistic_stream.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace hmm {

inline const LinguisticStream& SegmentStream(
    const LinguisticUtterance& utterance) {
  const LinguisticStream& specifications = *utterance.specification_stream();
  return specifications.head() != nullptr ? specifications
                                          : *utterance.phoneme_stream();
}

inline LinguisticStream* SegmentStream(LinguisticUtterance* utterance) {
  return utterance->specification_stream()->head() != nullptr
             ? utterance->specification_stream()
             : utterance->phoneme_stream();
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_SEGMENTS_H_
