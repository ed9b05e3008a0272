/*
 * Gives libFuzzer targets two modes. In one, InitializeFuzzTarget writes the caller's seeds to a
 * directory and exits; SavedSeed makes each seed by saving through a temporary stdio file. In the
 * other, it quiets logging and returns. ResourceForFuzzInput and ForBothResourceKinds share one
 * encoding: the first byte picks memory or stdio, and the rest is the file.
 */
#include "engine/common/core/testing/fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/transducer_error_policy.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"

namespace speech {
namespace lyrra {
namespace {

constexpr char kWriteSeedsFlag[] = "-write_seeds=";

// Success needs every byte written and a clean fclose, because buffered data may fail to reach the
// file only when it is closed.
bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) ==
                       bytes.size();
  return fclose(file) == 0 && written;
}

}  // namespace

int InitializeFuzzTarget(int argc, char** argv,
                         const std::function<std::vector<std::string>()>&
                             make_seeds) {
  const size_t flag_length = strlen(kWriteSeedsFlag);
  if (argc < 2 || strncmp(argv[1], kWriteSeedsFlag, flag_length) != 0) {
    MakeTransducerErrorsNonFatal();
    Logger::GetInstance().SetLevel(kLogLevelFatal);
    return 0;
  }
  // The directory is everything after '='. For example, "-write_seeds=out" yields out/seed_0,
  // out/seed_1, and so on.
  const std::string dir = argv[1] + flag_length;
  const std::vector<std::string> seeds = make_seeds();
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = dir + "/seed_" + std::to_string(i);
    if (!WriteFile(path, seeds[i])) {
      fprintf(stderr, "cannot write seed %s\n", path.c_str());
      exit(1);
    }
  }
  exit(0);
}

std::unique_ptr<FileResource> ResourceForFuzzInput(const uint8_t* data,
                                                   size_t size) {
  if (size == 0) return nullptr;
  // For example, the input {3, 'a', 'b'} has an odd first byte, so "ab" is read through a stdio
  // resource.
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) return std::make_unique<MemoryFileResource>(file);
  return StdioResourceOver(file);
}

std::string SavedSeed(const std::function<bool(FileResource*)>& save) {
  const std::string saved = SaveToBytes(save);
  if (saved == "<save failed>") {
    fprintf(stderr, "a seed could not be saved\n");
    exit(1);
  }
  return saved;
}

std::vector<std::string> ForBothResourceKinds(
    const std::vector<std::string>& files) {
  std::vector<std::string> inputs;
  // Kind byte 0 is even (memory) and byte 1 is odd (stdio), matching ResourceForFuzzInput; all
  // memory inputs come before all stdio ones.
  for (const char kind : {'\0', '\1'}) {
    for (const std::string& file : files) inputs.push_back(kind + file);
  }
  return inputs;
}

}  // namespace lyrra
}  // namespace speech
