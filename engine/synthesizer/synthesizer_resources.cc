/*
 * Frees the lexicon and params tree first, then each file resource, in this explicit order.
 */
#include "engine/synthesizer/synthesizer_resources.h"

namespace speech {
namespace lyrra {

SynthesizerResources::~SynthesizerResources() {
  lexicon.reset();
  params.reset();
  composite_audio_file.reset();
  voice_file.reset();
  lexicon_file.reset();
  secondary_voice_file.reset();
}

}  // namespace lyrra
}  // namespace speech
