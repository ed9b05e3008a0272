/*
 * Keeps one process-wide diagnostics directory and turns a string option into a file path inside
 * it. Any option that is not a string or not a plain file name is refused with a warning, as is
 * any option set while no directory is configured. An empty result means no file should be
 * written.
 */
#include "engine/hmm/synthesizer/diagnostics_files.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

std::string& Directory() {
  // Allocated and never freed, so the string stays valid during static destruction.
  static std::string* directory = new std::string;
  return *directory;
}

bool IsPlainFileName(const std::string& name) {
  // Slashes, NUL, "." and ".." are refused, so the joined path names an entry directly in the
  // directory.
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

void SetDiagnosticsDirectory(const std::string& directory) {
  Directory() = directory;
}

const std::string& DiagnosticsDirectory() { return Directory(); }

std::string DiagnosticsPath(const TreeMap& options, const char* option) {
  if (!options.Contains(option)) return std::string();
  const Val* value = options.Get(option);
  if (value->type() != Val::STRING) {
    LYRRA_LOG_WARNING("Diagnostics option \"%s\" is not a file name; ignored",
                      option);
    return std::string();
  }
  const std::string& name = value->GetString();
  if (!IsPlainFileName(name)) {
    LYRRA_LOG_WARNING(
        "Diagnostics file \"%s\" of \"%s\" is not a plain file name; ignored",
        name.c_str(), option);
    return std::string();
  }
  if (Directory().empty()) {
    LYRRA_LOG_WARNING(
        "No diagnostics directory configured; \"%s\" of \"%s\" ignored",
        name.c_str(), option);
    return std::string();
  }
  std::string path = Directory();
  // A slash is added only when missing: directory "out" and name "f0.txt" give "out/f0.txt", and
  // so does directory "out/".
  if (path.back() != '/') path += '/';
  return path + name;
}

std::unique_ptr<FileResource> OpenDiagnosticsFile(const std::string& path) {
  return SimpleFileResource::OpenFile(path, true);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
