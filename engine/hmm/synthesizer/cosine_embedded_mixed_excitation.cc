/*
 * Explicitly instantiates the embedded excitation core and the mixed excitation over the cosine
 * source.
 */
#include "engine/hmm/synthesizer/cosine_embedded_mixed_excitation.h"

namespace speech {
namespace lyrra {

template class EmbeddedExcitationCore<CosineEmbeddedSource>;
template class EmbeddedMixedExcitation<CosineEmbeddedSource>;

}  // namespace lyrra
}  // namespace speech
