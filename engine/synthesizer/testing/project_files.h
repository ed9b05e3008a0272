// The project of a Synthesizer::Create test, in a temporary folder:
//
//   directory_.Write("engine.txt", "synthesis_method \"hmm\" ; ...");
//   directory_.Write("data.txt", ...);  // also compile.txt, voice.bin
//   SetUpProjectFiles({{"pat", {"p a1 t"}}}, &directory_, &project_);

#ifndef ENGINE_SYNTHESIZER_TESTING_PROJECT_FILES_H_
#define ENGINE_SYNTHESIZER_TESTING_PROJECT_FILES_H_

#include <vector>

#include "engine/common/core/project_file.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"

namespace speech {
namespace lyrra {

// Writes the combined lexicon of `words` as "lexicon.txt" of `directory`,
// prefixes the project with the directory and points the five keys Create
// needs at its files: ActiveLexicon "lexicon.txt", CompileParamsFile
// "compile.txt", DataParamsFile "data.txt", EngineParamsFile "engine.txt"
// and RunVoiceFile "voice.bin". The test writes the other four.
void SetUpProjectFiles(const std::vector<TestWord>& words,
                       TempDirectory* directory, ProjectFile* project);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_TESTING_PROJECT_FILES_H_
