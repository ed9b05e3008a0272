// Writes the four synthetic HMM voices and a project for each that
// Synthesizer::Create loads:
//
//   make_hmm_test_voice OUT_DIR [--voice_type=N] [--windows=N] [--no_gv]
//
// OUT_DIR receives voice_{flexible,16bit,8bit,lossless}.bin, the parameter
// files engine.txt, data.txt and compile.txt, lexicon.txt and
// project_{flexible,16bit,8bit,lossless}.txt naming them, and for
// "embedded_hmm" engine_embedded.txt and project_embedded_*.txt, the same
// voices. For lyrra_host it
// also receives project.gwp (the flexible voice with speaker.txt, the
// text normaliser chain of norm.txt and its verbaliser's grammar.far) and
// speak.txt, a host script that adds those files from
// https://voices.example/ (map it to OUT_DIR) and speaks kSentence.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/verbalize/testing/rule_table.h"
#include "portable/compat/md5.h"
#include "tools/hmm_test_voice/compressed_voice.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace {

using speech::lyrra::hmm_test_voice::kGtdVoiceType;
using speech::lyrra::hmm_test_voice::TestPhones;
using speech::lyrra::hmm_test_voice::VoiceOfType;
using speech::lyrra::hmm_test_voice::VoiceOptions;

const char* const kKinds[] = {"flexible", "16bit", "8bit", "lossless"};

// Every word and mark of it is in the lexicon, in the voice's few phones.
const char kSentence[] = "sit at a spa, sip tea, eat pita.";

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "Cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

// Phone classes of the voice's phones; "sil" is the pause. The
// phonotactics are the tokenizer's: onsets s, p, t and s+stop, codas of
// one consonant, as the lexicon's words have.
std::string DataParams() {
  std::string all;
  for (const std::string& phone : TestPhones()) all += " \"" + phone + "\"";
  return "phone_defs.all {" + all + " \"p\" \"t\" } ;\n"
         "phone_defs.vowel { \"a\" \"i\" \"u\" } ;\n"
         "phone_defs.consonant { \"s\" \"p\" \"t\" } ;\n"
         "phone_defs.silence { \"sil\" } ;\n"
         "phone_defs.legalizing_vowel \"a\" ;\n"
         "phonotactics.max_onset 2 ;\n"
         "phonotactics.max_coda 1 ;\n"
         "phonotactics.def.open_syllable_vowel { \"a\" \"i\" \"u\" } ;\n"
         "phonotactics.def.closed_syllable_vowel { \"a\" \"i\" \"u\" } ;\n"
         "phonotactics.def.full_vowels { \"a\" \"i\" \"u\" } ;\n"
         "phonotactics.def.schwa_vowels { \"a\" \"u\" } ;\n"
         "phonotactics.def.full_stress { \"1\" \"2\" } ;\n"
         "phonotactics.def.reduced_stress { \"0\" } ;\n"
         "phonotactics.def.all_stress { \"0\" \"1\" \"2\" } ;\n"
         "phonotactics.wordid_definition \"^[a-z_0-9]+$\" ;\n"
         "phonotactics.def.c_s { \"s\" } ;\n"
         "phonotactics.def.c_stop { \"p\" \"t\" } ;\n"
         "phonotactics.onset.1.s { \"c_s\" } ;\n"
         "phonotactics.onset.1.stop { \"c_stop\" } ;\n"
         "phonotactics.onset.2.s_stop { \"c_s\" \"c_stop\" } ;\n"
         "phonotactics.coda.1.s { \"c_s\" } ;\n"
         "phonotactics.coda.1.stop { \"c_stop\" } ;\n"
         "phone_defs.word_type { \"the\" } ;\n"
         "word_type.function { \"the\" } ;\n"
         "features.stress { \"0\" \"1\" \"2\" } ;\n"
         "language \"en-US\" ;\n"
         "specification.segment.this { \"name\" \"stress\" \"phon_pos\" } ;\n"
         "specification.segment.prev { \"name\" \"stress\" } ;\n"
         "specification.segment.next { \"name\" \"stress\" } ;\n";
}

// The method, the unit type, a code for every context feature the
// specification gives a segment, and the synthesis options.
std::string EngineParams() {
  return "synthesis_method \"hmm\" ;\n"
         "unit_type \"phone\" ;\n"
         "hts_features.name \"N\" ;\n"
         "hts_features.stress \"S\" ;\n"
         "hts_features.phon_pos \"P\" ;\n"
         "hmms.excitation_type \"ap_embedded\" ;\n"
         "hmms.use_gv true ;\n";
}

// The same for "embedded_hmm", with its default excitation.
std::string EmbeddedEngineParams() {
  return "synthesis_method \"embedded_hmm\" ;\n"
         "unit_type \"phone\" ;\n"
         "hts_features.name \"N\" ;\n"
         "hts_features.stress \"S\" ;\n"
         "hts_features.phon_pos \"P\" ;\n";
}

// Adds each file from the voices' site, loads the project and speaks the
// sentence, waiting until its audio has played.
std::string HostScript(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::string script =
      "# lyrra_host --script=speak.txt "
      "--url_map=https://voices.example/=<this directory> --wav=OUT.wav\n";
  for (const auto& file : files) {
    script += "addDataFile:https\\://voices.example/" + file.first +
              ":/voice/" + file.first + ":" + MD5HexHash(file.second) + ":" +
              std::to_string(file.second.size()) + "\n";
  }
  return script +
         "setProjectFileAndPrefix:/voice/project.gwp:/voice\n"
         "startService\n#wait idle\n"
         "speak:1:1:1:1:" + std::string(kSentence) + ":" + kSentence + "\n"
         "#wait end:1 60000\n#drain 60000\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s OUT_DIR [--voice_type=N] [--windows=N] [--no_gv]\n",
                 argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  VoiceOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag.rfind("--voice_type=", 0) == 0) {
      options.voice_type = std::atoi(flag.c_str() + 13);
    } else if (flag.rfind("--windows=", 0) == 0) {
      options.window_count = std::atoi(flag.c_str() + 10);
    } else if (flag == "--no_gv") {
      options.global_variance = false;
    } else {
      std::fprintf(stderr, "Unknown flag %s\n", flag.c_str());
      return 2;
    }
  }
  if (options.window_count < 1 || options.window_count > 3) {
    std::fprintf(stderr, "--windows must be 1 to 3\n");
    return 2;
  }
  if (options.voice_type == kGtdVoiceType && options.window_count != 3) {
    std::fprintf(stderr, "--voice_type=8 needs three windows\n");
    return 2;
  }
  const std::unique_ptr<speech::lyrra::CombinedLexicon> lexicon =
      speech::lyrra::MakeCombinedLexicon({{"sil", {"sil"}},
                                          {"sass", {"s a1 s"}, {"sass"}},
                                          {"pita", {"p i1 . t a0"}, {"pita"}},
                                          {"tutu", {"t u1 . t u0"}, {"tutu"}},
                                          {"sit", {"s i1 t"}, {"sit"}},
                                          {"at", {"a1 t"}, {"at"}},
                                          {"a", {"a0"}, {"a"}},
                                          {"spa", {"s p a1"}, {"spa"}},
                                          {"sip", {"s i1 p"}, {"sip"}},
                                          {"tea", {"t i1"}, {"tea"}},
                                          {"eat", {"i1 t"}, {"eat"}},
                                          // Punctuation the tokenizer
                                          // passes on is a pause.
                                          {",", {"sil"}},
                                          {".", {"sil"}}});
  const std::string lexicon_bytes = speech::lyrra::SaveToBytes(
      [&lexicon](speech::lyrra::FileResource* file) {
        return lexicon->Save(file);
      });
  bool ok = Write(directory + "/engine.txt", EngineParams()) &&
            Write(directory + "/engine_embedded.txt",
                  EmbeddedEngineParams()) &&
            Write(directory + "/data.txt", DataParams()) &&
            Write(directory + "/compile.txt", "\n") &&
            Write(directory + "/lexicon.txt", lexicon_bytes);
  for (int type = 0; ok && type < 4; ++type) {
    const std::string voice = std::string("voice_") + kKinds[type] + ".bin";
    ok = Write(directory + "/" + voice, VoiceOfType(options, type).Render()) &&
         Write(directory + "/project_" + kKinds[type] + ".txt",
               "EngineParamsFile \"engine.txt\" ;\n"
               "DataParamsFile \"data.txt\" ;\n"
               "CompileParamsFile \"compile.txt\" ;\n"
               "ActiveLexicon \"lexicon.txt\" ;\n"
               "RunVoiceFile \"" + voice + "\" ;\n") &&
         Write(directory + "/project_embedded_" + kKinds[type] + ".txt",
               "EngineParamsFile \"engine_embedded.txt\" ;\n"
               "DataParamsFile \"data.txt\" ;\n"
               "CompileParamsFile \"compile.txt\" ;\n"
               "ActiveLexicon \"lexicon.txt\" ;\n"
               "RunVoiceFile \"" + voice + "\" ;\n");
  }
  // The host's project: the flexible voice, a speaker and a normaliser
  // chain for plain text. The verbaliser gives each word its token, so the
  // host's word events reach every token. It needs a cardinal rule and
  // measure, currency and phrase tables: the grammar reads "1" only, the
  // tables name lexicon words.
  const std::vector<std::pair<std::string, std::string>> host_files = {
      {"project.gwp",
       "ServerVoiceName \"synthetic\" ;\n"
       "EngineParamsFile \"engine.txt\" ;\n"
       "DataParamsFile \"data.txt\" ;\n"
       "CompileParamsFile \"compile.txt\" ;\n"
       "SpeakerParamsFile \"speaker.txt\" ;\n"
       "TextNormParamsFile \"norm.txt\" ;\n"
       "TextNormNumberGrammar \"grammar.far\" ;\n"
       "ActiveLexicon \"lexicon.txt\" ;\n"
       "RunVoiceFile \"voice_flexible.bin\" ;\n"},
      {"engine.txt", EngineParams()},
      {"data.txt", DataParams()},
      {"compile.txt", "\n"},
      {"speaker.txt",
       "language_code \"en-US\" ; accent \"RP\" ; engine_sample_rate 16000 ;\n"
       "synthesis_method \"hmm\" ; gender \"female\" ;\n"},
      {"norm.txt",
       "text_norm.encoding \"C.UTF-8\" ;\n"
       "text_norm.modules { \"ClassifyTokensBasic\" \"VerbalizeEn\" "
       "\"ResolveVariantsDefault\" } ;\n"
       "language_code \"en\" ;\n"
       "text_norm.verbalize.en.measure.s { \"sass\" \"sass\" } ;\n"
       "text_norm.verbalize.en.currency.usd { \"tutu\" \"tutu\" \"tutu\" "
       "\"pita\" \"pita\" } ;\n"
       "text_norm.verbalize.en.phrase_punct { \",\" \".\" } ;\n"
       "text_norm.verbalize.en.verbatim_spellings { \"A\" } ;\n"
       "text_norm.verbalize.en.verbatim_wordids { \"a\" } ;\n"},
      {"grammar.far",
       speech::lyrra::RuleTableArchive("CARDINAL_NUMBER_NAME\t1\ttutu\n")},
      {"lexicon.txt", lexicon_bytes},
      {"voice_flexible.bin", VoiceOfType(options, 0).Render()},
  };
  for (const auto& file : host_files) {
    if (!ok) break;
    if (file.first == "speaker.txt" || file.first == "norm.txt" ||
        file.first == "project.gwp" || file.first == "grammar.far") {
      ok = Write(directory + "/" + file.first, file.second);
    }
  }
  ok = ok && Write(directory + "/speak.txt", HostScript(host_files));
  return ok ? 0 : 1;
}
