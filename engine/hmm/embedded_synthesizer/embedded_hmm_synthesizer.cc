#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesizer.h"

#include "engine/common/core/logger.h"
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/synthesizer_registry.h"

namespace speech {
namespace lyrra {

EmbeddedHmmSynthesizer::EmbeddedHmmSynthesizer() {
  LYRRA_LOG_INFO("Embedded HMM synthesizer initialized.");
}

EmbeddedHmmSynthesizer::EmbeddedHmmSynthesizer(TreeMap* params)
    : SynthesizerCommon(params) {
  LYRRA_LOG_INFO("Embedded HMM synthesizer initialized.");
}

std::unique_ptr<hmm::HmmVoice> EmbeddedHmmSynthesizer::CreateVoice(
    FileResource* voice_file) {
  return hmm::embedded::EmbeddedVoiceFactory::CreateVoice(voice_file);
}

Synthesizer* CreateEmbeddedHmmSynthesizer() {
  return new EmbeddedHmmSynthesizer;
}

namespace {

SynthesizerRegistration embedded_hmm_registration(
    "embedded_hmm", CreateEmbeddedHmmSynthesizer);

}  // namespace

// Named by the library's link options so that static links keep this unit
// and with it the registration.
extern "C" const bool lyrra_embedded_hmm_synthesizer_registered;
extern "C" const bool lyrra_embedded_hmm_synthesizer_registered = true;

}  // namespace lyrra
}  // namespace speech
