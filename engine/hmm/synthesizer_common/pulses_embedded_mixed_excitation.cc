/*
 * Instantiates the two embedded excitation templates over the pulse source, once, for the header's
 * extern declarations.
 */
#include "engine/hmm/synthesizer_common/pulses_embedded_mixed_excitation.h"

namespace speech {
namespace lyrra {

template class EmbeddedExcitationCore<PulsesEmbeddedSource>;
template class EmbeddedMixedExcitation<PulsesEmbeddedSource>;

}  // namespace lyrra
}  // namespace speech
