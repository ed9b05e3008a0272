// Speaks a code-built utterance with an HMM voice project into a WAV file
// (mono, 16-bit, the voice's rate), for listening and for sox.
//
//   hmm_speak PROJECT OUT.wav [--segments=N] [--labels=FILE]
//             [--diagnostics_dir=DIR] [PHONE ...]
//
// PROJECT is a project file such as make_hmm_test_voice's
// project_flexible.txt (its directory is the prefix of the files it
// names). The phones default to "sil a i u sil"; --segments=N speaks N
// segments cycling through the test voices' phones instead; --labels=FILE
// speaks the full-context labels of a label file, one segment per line.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/mmap_file_resource.h"
#include "engine/common/core/project_file.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/hmm/synthesizer/diagnostics_files.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/synthesizer/synthesizer.h"
#include "tools/hmm_speak/phone_utterance.h"

namespace {

using namespace speech::lyrra;  // NOLINT: a small program

class MmapFactory : public FileResourceFactoryBase {
 public:
  std::unique_ptr<FileResource> NewResource() override {
    return std::unique_ptr<FileResource>(new MmapFileResource);
  }
};

std::string Directory(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s PROJECT OUT.wav [--segments=N] [--labels=FILE] "
                 "[--diagnostics_dir=DIR] [PHONE ...]\n",
                 argv[0]);
    return 2;
  }
  const std::string project_path = argv[1];
  const std::string out_path = argv[2];
  std::vector<std::string> phones;
  std::string labels_path;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--labels=", 0) == 0) {
      labels_path = arg.substr(9);
    } else if (arg.rfind("--segments=", 0) == 0) {
      phones = hmm_speak::CyclingPhones(std::atoi(arg.c_str() + 11));
    } else if (arg.rfind("--diagnostics_dir=", 0) == 0) {
      hmm::SetDiagnosticsDirectory(arg.substr(18));
    } else {
      phones.push_back(arg);
    }
  }
  if (phones.empty()) phones = {"sil", "a", "i", "u", "sil"};

  MmapFileResource project_file;
  ProjectFile project;
  if (!project_file.Open(project_path, false, nullptr) ||
      !project.Load(&project_file)) {
    std::fprintf(stderr, "Cannot read project %s\n", project_path.c_str());
    return 1;
  }
  project.SetPrefix(Directory(project_path));
  SynthesizerResources resources;
  MmapFactory factory;
  std::unique_ptr<Synthesizer> synthesizer =
      Synthesizer::Create(&project, true, &resources, &factory, &factory);
  if (synthesizer == nullptr) {
    std::fprintf(stderr, "Cannot load the synthesizer of %s\n",
                 project_path.c_str());
    return 1;
  }
  SynthesisOutput output;
  if (labels_path.empty()) {
    output.utterance = hmm_speak::PhoneUtterance(phones);
  } else {
    std::ifstream in(labels_path);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "Cannot read %s\n", labels_path.c_str());
      return 1;
    }
    output.utterance =
        hmm_speak::LabelUtterance(hmm_speak::LabelLines(text.str()));
  }
  if (!synthesizer->GenerateWaveform(&output) || output.wave == nullptr) {
    std::fprintf(stderr, "Synthesis failed\n");
    return 1;
  }
  std::unique_ptr<SimpleFileResource> out =
      SimpleFileResource::OpenFile(out_path, true);
  if (out == nullptr || !output.wave->Save(out.get())) {
    std::fprintf(stderr, "Cannot write %s\n", out_path.c_str());
    return 1;
  }
  std::printf("%s: %zu samples at %d Hz\n", out_path.c_str(),
              output.wave->wave()->samples().size(),
              output.wave->wave()->sample_rate());
  return 0;
}
