#include "engine/synthesizer/synthesis_output.h"

namespace speech {
namespace lyrra {

SynthesisOutput::~SynthesisOutput() {
  utterance.reset();
  transform.reset();
  units_ready = false;
}

}  // namespace lyrra
}  // namespace speech
