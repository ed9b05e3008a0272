/*
 * Moves bytes between strings and SimpleFileResource through unique temporary files. Saving writes
 * a file and reads it back; loading writes a file and opens it. In both cases the path is unlinked
 * before returning.
 */
#include "engine/common/core/testing/temp_stdio_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/common/core/simple_file_resource.h"

namespace speech {
namespace lyrra {
namespace {

// A new, empty file of its own in the temporary directory.
std::string NewTempPath() {
  const char* dir = getenv("TMPDIR");
  std::string path =
      std::string(dir != nullptr ? dir : "/tmp") + "/lyrra_stdio_XXXXXX";
  // mkstemp creates the file and fills in the X's; only the name is needed, so the descriptor is
  // closed at once.
  const int fd = mkstemp(&path[0]);
  if (fd >= 0) close(fd);
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes.append(buffer, n);
  }
  fclose(file);
  return bytes;
}

}  // namespace

std::string SaveToBytes(const std::function<bool(FileResource*)>& save) {
  const std::string path = NewTempPath();
  bool saved;
  {
    // The output resource is destroyed at the end of this block, before ReadWholeFile opens the
    // path.
    std::unique_ptr<SimpleFileResource> out =
        SimpleFileResource::OpenFile(path, true);
    saved = out != nullptr && save(out.get());
  }
  std::string bytes = ReadWholeFile(path);
  unlink(path.c_str());
  return saved ? bytes : "<save failed>";
}

std::unique_ptr<FileResource> StdioResourceOver(const std::string& bytes) {
  const std::string path = NewTempPath();
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return nullptr;
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  std::unique_ptr<FileResource> in = SimpleFileResource::OpenFile(path, false);
  // On POSIX, an unlinked file stays readable through a stream already open on it, so the resource
  // keeps working after its name is gone.
  unlink(path.c_str());
  return in;
}

}  // namespace lyrra
}  // namespace speech
