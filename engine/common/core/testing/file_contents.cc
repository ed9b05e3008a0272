/*
 * Streams the file's whole buffer into a string in binary mode, so bytes arrive untranslated.
 */
#include "engine/common/core/testing/file_contents.h"

#include <fstream>
#include <sstream>

namespace speech {
namespace lyrra {

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace lyrra
}  // namespace speech
