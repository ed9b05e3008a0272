// How the plug-in gets its engine once the data files are in memory. The
// default factory builds the engine adapter (GlosswayTtsEngine); tests and
// the host may install their own.

#ifndef PLUGIN_CAPSA_ENGINE_FACTORY_H_
#define PLUGIN_CAPSA_ENGINE_FACTORY_H_

#include <memory>
#include <string>

#include "client/synthesis_service/tts_engine.h"

namespace speech_lyrra_vitrel_capsa {

// Makes an engine for the project file and path prefix the page gave; null
// when there is none (after logging why).
using EngineFactory =
    std::unique_ptr<speech_client_synthesis_service::TtsEngine> (*)(
        const std::string& project_file, const std::string& path_prefix);

// Replaces the process-wide factory; null restores the default.
void SetEngineFactory(EngineFactory factory);

std::unique_ptr<speech_client_synthesis_service::TtsEngine> CreateEngine(
    const std::string& project_file, const std::string& path_prefix);

}  // namespace speech_lyrra_vitrel_capsa

#endif  // PLUGIN_CAPSA_ENGINE_FACTORY_H_
