/*
 * Builds once, on first call, the fixed table of sample rates that the embedded excitations
 * refuse, each paired with the log texts the excitation tests expect.
 */
#include "engine/hmm/synthesizer_common/testing/excitation_frames.h"

namespace speech {
namespace lyrra {
namespace testing_excitation {

const std::vector<RefusedRate>& EmbeddedRefusedRates() {
  // Allocated on first use and never deleted, so the returned reference stays valid until the
  // program ends and no destructor runs at exit.
  static const std::vector<RefusedRate>* rates = new std::vector<RefusedRate>{
      {8000,
       {"Unsupported sample rate for embedded excitation: 8000 Hz!",
        "Failed to initialize mixed excitation"}},
      {44100,
       {"Unsupported sample rate for embedded excitation: 44100 Hz!",
        "Failed to initialize mixed excitation"}},
      {48000,
       {"Unsupported sampling rate", "Failed to initialize mixed excitation"}},
  };
  return *rates;
}

}  // namespace testing_excitation
}  // namespace lyrra
}  // namespace speech
