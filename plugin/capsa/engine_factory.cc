#include "plugin/capsa/engine_factory.h"

#include "client/synthesis_service/service_log.h"

namespace speech_lyrra_vitrel_capsa {

namespace {

std::unique_ptr<speech_client_synthesis_service::TtsEngine> NoEngine(
    const std::string&, const std::string&) {
  SERVICE_LOG(ERROR) << "No speech engine is built into this module.";
  return nullptr;
}

EngineFactory g_factory = &NoEngine;

}  // namespace

void SetEngineFactory(EngineFactory factory) {
  g_factory = factory != nullptr ? factory : &NoEngine;
}

std::unique_ptr<speech_client_synthesis_service::TtsEngine> CreateEngine(
    const std::string& project_file, const std::string& path_prefix) {
  return g_factory(project_file, path_prefix);
}

}  // namespace speech_lyrra_vitrel_capsa
