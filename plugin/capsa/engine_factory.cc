/*
 * Holds the process-wide engine factory, by default one that builds a GlosswayTtsEngine from the
 * project file and path prefix; CreateEngine calls whichever factory is installed.
 */
#include "plugin/capsa/engine_factory.h"

#include "client/synthesis_service/glossway/glossway_tts_engine.h"

namespace speech_lyrra_vitrel_capsa {

namespace {

std::unique_ptr<speech_client_synthesis_service::TtsEngine> NewGlosswayEngine(
    const std::string& project_file, const std::string& path_prefix) {
  return std::make_unique<speech_client_synthesis_service::GlosswayTtsEngine>(
      project_file, path_prefix);
}

EngineFactory g_factory = &NewGlosswayEngine;

}  // namespace

void SetEngineFactory(EngineFactory factory) {
  // Null restores the default, so g_factory is never null when CreateEngine calls it.
  g_factory = factory != nullptr ? factory : &NewGlosswayEngine;
}

std::unique_ptr<speech_client_synthesis_service::TtsEngine> CreateEngine(
    const std::string& project_file, const std::string& path_prefix) {
  return g_factory(project_file, path_prefix);
}

}  // namespace speech_lyrra_vitrel_capsa
