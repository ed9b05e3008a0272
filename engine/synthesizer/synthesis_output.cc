/*
 * The destructor resets the wave's shared data before freeing it, then releases the other owned
 * members one by one.
 */
#include "engine/synthesizer/synthesis_output.h"

namespace speech {
namespace lyrra {

SynthesisOutput::~SynthesisOutput() {
  if (wave != nullptr) wave->Reset();
  wave.reset();
  unit_track.reset();
  parameter_track.reset();
  utterance.reset();
  transform.reset();
  units_ready = false;
}

}  // namespace lyrra
}  // namespace speech
