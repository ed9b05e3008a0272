#include "engine/hmm/synthesizer/hmm_synthesizer.h"

#include <utility>

#include "engine/common/core/logger.h"
#include "engine/hmm/labels/hmm_label_generator.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/synthesizer_registry.h"

namespace speech {
namespace lyrra {

bool HmmSynthesizer::LoadSpecializedData(
    ProjectFile* project, FileResourceFactoryBase* param_factory,
    FileResourceFactoryBase* data_factory, bool use_data_factory,
    SynthesizerResources*) {
  scale_postfilter_.reset();
  const TreeMap& options = *params();
  if (!HmmLabelGenerator::CheckParams(options)) return false;
  if (!options.Contains("param_scale_factors_file")) return true;
  const Val& name = *options.Get("param_scale_factors_file");
  if (name.type() != Val::STRING) {
    LYRRA_LOG_ERROR("param_scale_factors_file is not a text");
    return false;
  }
  // The coefficients are copied out, so the file's resource is not kept.
  auto postfilter = std::make_shared<PoleScalingPostfilter>();
  if (!postfilter->Load(*project,
                        use_data_factory ? data_factory : param_factory,
                        name.GetString())) {
    return false;
  }
  scale_postfilter_ = std::move(postfilter);
  return true;
}

std::unique_ptr<hmm::HmmVoice> HmmSynthesizer::CreateVoice(
    FileResource* voice_file) {
  return hmm::HmmVoiceFactory::CreateVoice(voice_file, scale_postfilter_);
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
