// Converts a .htsvoice into a voice project of the "hmm" synthesizer:
//
//   hts_voice_convert VOICE.htsvoice DIR [--mcp_gv_leaf=N] [--lf0_gv_leaf=N]
//
// DIR receives voice_flexible.bin (the master), voice_lossless.bin (made
// from it by the engine), engine.txt, data.txt, compile.txt, lexicon.txt
// and project_flexible.txt, project_lossless.txt naming them.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/hts_voice_convert/flexible_voice_file.h"
#include "tools/hts_voice_convert/htsvoice_reader.h"
#include "tools/hts_voice_convert/lossless_voice.h"
#include "tools/hts_voice_convert/voice_params.h"

namespace {

using namespace speech::lyrra::hts_voice_convert;  // NOLINT: a small program

// Writes the bytes in binary mode. The stream state is checked after close, so a failure on the
// final flush is also reported on stderr with the path.
bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) std::fprintf(stderr, "Cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s VOICE.htsvoice DIR [--mcp_gv_leaf=N] "
                 "[--lf0_gv_leaf=N]\n",
                 argv[0]);
    return 2;
  }
  ConversionOptions options;
  // Options start at argv[3]; argv[1] is the input voice and argv[2] the output directory. That
  // directory must already exist, because ofstream does not create it.
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--mcp_gv_leaf=", 0) == 0) {
      // 14 is the length of either prefix, so the number text follows it. atoi gives 0 for
      // non-numeric text, e.g. --mcp_gv_leaf=x sets 0.
      options.mcp_gv_leaf = std::atoi(arg.c_str() + 14);
    } else if (arg.rfind("--lf0_gv_leaf=", 0) == 0) {
      options.lf0_gv_leaf = std::atoi(arg.c_str() + 14);
    } else {
      std::fprintf(stderr, "Unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  // A file that cannot be opened leaves `in` failed, so the check after reading catches it.
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "Cannot read %s\n", argv[1]);
    return 1;
  }
  HtsVoice voice;
  std::string error;
  std::string flexible;
  const std::string dir = argv[2];
  if (!ReadHtsVoice(bytes.str(), &voice, &error) ||
      !FlexibleVoiceFile(voice, options, &flexible, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // The lossless file is built from the flexible file on disk, so the flexible file has to be
  // written first.
  if (!Write(dir + "/voice_flexible.bin", flexible)) return 1;
  if (!WriteLosslessVoice(dir + "/voice_flexible.bin",
                          dir + "/voice_lossless.bin", &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // && stops at the first failed write, and the files after it are not written.
  const bool ok =
      Write(dir + "/engine.txt", EngineParams()) &&
      Write(dir + "/data.txt", DataParams()) &&
      Write(dir + "/compile.txt", "\n") &&
      Write(dir + "/lexicon.txt", LexiconText()) &&
      Write(dir + "/project_flexible.txt",
            ProjectText("voice_flexible.bin")) &&
      Write(dir + "/project_lossless.txt",
            ProjectText("voice_lossless.bin"));
  // Exit code 2 means a usage error; 1 means a read, conversion or write failure.
  return ok ? 0 : 1;
}
