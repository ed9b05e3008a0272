/*
 * Makes a unique folder from a mkdtemp pattern and remembers each name written, so the destructor
 * can delete those files and then the folder.
 */
#include "engine/common/core/testing/temp_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace speech {
namespace lyrra {

TempDirectory::TempDirectory(const std::string& pattern) {
  // mkdtemp rewrites its argument in place, so it needs a writable, NUL-terminated copy of the
  // pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) != nullptr) path_ = name.data();
}

TempDirectory::~TempDirectory() {
  if (!ok()) return;
  for (const std::string& name : written_) {
    std::remove((path_ + "/" + name).c_str());
  }
  rmdir(path_.c_str());
}

void TempDirectory::Write(const std::string& name, const std::string& bytes) {
  std::ofstream(path_ + "/" + name) << bytes;
  written_.push_back(name);
}

}  // namespace lyrra
}  // namespace speech
