// Loads a project file and looks its definitions up as the engine does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/project_file.h"
#include "engine/common/core/testing/fuzz_target.h"

namespace speech {
namespace lyrra {
namespace {

// Three text definitions, one of them '@'-prefixed, are copied into a TreeMap that adds an integer
// setting. The result is serialized to text as the seed for both resource kinds.
std::vector<std::string> MakeSeeds() {
  ProjectFile project;
  project.SetString("LexiconFile", "lex.bin");
  project.SetString("GrammarFile", "@/abs/grammar.far");
  project.SetString("SynthesisMethod", "hmm");
  TreeMap settings;
  settings.CopyFrom(project.definitions());
  settings.SetInt("SampleRate", 22050);
  return ForBothResourceKinds({settings.ToString()});
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  // An input that yields no resource, or one that fails to load, ends the run early.
  std::unique_ptr<FileResource> file = ResourceForFuzzInput(data, size);
  if (file == nullptr) return 0;
  ProjectFile project;
  if (!project.Load(file.get())) return 0;
  project.SetPrefix("voices/anna");
  // GetPath on every key covers prefix and '@' resolution as well as the error path for
  // definitions that are not text.
  for (const auto& entry : project.definitions().features()) {
    project.GetPath(entry.first);
  }
  project.GetCString("SynthesisMethod");
  return 0;
}
