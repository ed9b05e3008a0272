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
         "hmms.sils_duration 0.0 ;\n"
         "hts_features.name \"N\" ;\n";
}

namespace {

// The phones of the voice's labels (festival's US English set).
constexpr char kVowels[] =
    "\"aa\" \"ae\" \"ah\" \"ao\" \"aw\" \"ax\" \"axr\" \"ay\" \"eh\" "
    "\"el\" \"em\" \"en\" \"er\" \"ey\" \"ih\" \"ix\" \"iy\" \"ow\" "
    "\"oy\" \"uh\" \"uw\"";
constexpr char kConsonants[] =
    "\"b\" \"ch\" \"d\" \"dh\" \"dx\" \"f\" \"g\" \"hh\" \"hv\" "
    "\"jh\" \"k\" \"l\" \"m\" \"n\" \"nx\" \"ng\" \"p\" \"r\" "
    "\"s\" \"sh\" \"t\" \"th\" \"v\" \"w\" \"y\" \"z\" \"zh\"";

}  // namespace

// Labels come whole from a label file, so the front end's phone classes
// and segment features only need to be well formed.
std::string DataParams() {
  const std::string vowels = kVowels;
  const std::string consonants = kConsonants;
  return "phone_defs.all { \"pau\" " + vowels + " " + consonants + " } ;\n"
         "phone_defs.vowel { " + vowels + " } ;\n"
         "phone_defs.consonant { " + consonants + " } ;\n"
         "phone_defs.silence { \"pau\" } ;\n"
         "phone_defs.legalizing_vowel \"ax\" ;\n"
         "phone_defs.word_type { \"the\" } ;\n"
         "word_type.function { \"the\" } ;\n"
         "features.stress { \"0\" \"1\" \"2\" } ;\n"
         "language \"en-US\" ;\n"
         "specification.segment.this { \"name\" } ;\n";
}

// A lexicon of the pause alone: the synthesizer loads one, and label
// files need none.
std::string LexiconText() {
  return "header: \"CombinedLexicon\"\n"
         "w { id: \"pau\" p { id: \"en-US.0\" v: \"pau\" } c: \"\" }\n";
}

std::string ProjectText(const std::string& voice_file) {
  return "EngineParamsFile \"engine.txt\" ;\n"
         "DataParamsFile \"data.txt\" ;\n"
         "CompileParamsFile \"compile.txt\" ;\n"
         "ActiveLexicon \"lexicon.txt\" ;\n"
         "RunVoiceFile \"" + voice_file + "\" ;\n";
}

}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
