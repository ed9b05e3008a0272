/*
 * Sets up the files a synthesizer test's project needs inside a temporary directory. It builds a
 * combined lexicon from the test words, saves it there as "lexicon.txt", sets the project's prefix
 * to the directory, and maps five keys to file names relative to that prefix.
 */
#include "engine/synthesizer/testing/project_files.h"

#include <map>
#include <memory>
#include <string>

#include "engine/common/core/testing/temp_stdio_file.h"

namespace speech {
namespace lyrra {

void SetUpProjectFiles(const std::vector<TestWord>& words,
                       TempDirectory* directory, ProjectFile* project) {
  // The lexicon only has to live until its bytes are saved; the file on disk is what the project
  // refers to.
  const std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon(words);
  directory->Write("lexicon.txt", SaveToBytes([&lexicon](FileResource* file) {
                     return lexicon->Save(file);
                   }));
  // With this prefix, each bare file name below resolves inside the temporary directory. Only
  // "lexicon.txt" is written here; the test must write the other four files.
  project->SetPrefix(directory->path());
  for (const auto& key :
       std::map<std::string, std::string>{{"ActiveLexicon", "lexicon.txt"},
                                          {"CompileParamsFile", "compile.txt"},
                                          {"DataParamsFile", "data.txt"},
                                          {"EngineParamsFile", "engine.txt"},
                                          {"RunVoiceFile", "voice.bin"}}) {
    project->SetString(key.first, key.second);
  }
}

}  // namespace lyrra
}  // namespace speech
