#include "engine/hmm/synthesizer/hmm_synthesizer.h"

#include "engine/hmm/synthesizer/abstract_voice_factory.h"
#include "engine/synthesizer/synthesizer_registry.h"

namespace speech {
namespace lyrra {

std::unique_ptr<hmm::HmmVoice> HmmSynthesizer::CreateVoice(
    FileResource* voice_file) {
  return hmm::AbstractVoiceFactory::CreateVoice(voice_file);
}

Synthesizer* CreateHmmSynthesizer() { return new HmmSynthesizer; }

namespace {

SynthesizerRegistration hmm_registration("hmm", CreateHmmSynthesizer);

}  // namespace

// Named by the library's link options so that static links keep this unit
// and with it the registration.
extern "C" const bool lyrra_hmm_synthesizer_registered;
extern "C" const bool lyrra_hmm_synthesizer_registered = true;

}  // namespace lyrra
}  // namespace speech
