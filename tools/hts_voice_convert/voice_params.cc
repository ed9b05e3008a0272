#include "tools/hts_voice_convert/voice_params.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {

std::string EngineParams() {
  return "synthesis_method \"hmm\" ;\n"
         "unit_type \"phone\" ;\n"
         "hmms.use_gv true ;\n"
         "hmms.gv_max_steps 5 ;\n"
         "hmms.mcep_gvweight 1.0 ;\n"
         "hmms.lf0_gvweight 1.0 ;\n"
         "hmms.postfilter_coef 0.0 ;\n"
         "hmms.sils_duration 0.0 ;\n";
}

std::string DataParams() {
  return "language \"en-US\" ;\n"
         "phone_defs.silence { \"pau\" \"h#\" } ;\n";
}

std::string ProjectText(const std::string& voice_file) {
  return "EngineParamsFile \"engine.txt\" ;\n"
         "DataParamsFile \"data.txt\" ;\n"
         "CompileParamsFile \"compile.txt\" ;\n"
         "RunVoiceFile \"" + voice_file + "\" ;\n";
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
