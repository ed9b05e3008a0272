// The whole contents of a file as bytes, for tests that check what code
// wrote; empty when the file cannot be read.

#ifndef ENGINE_COMMON_CORE_TESTING_FILE_CONTENTS_H_
#define ENGINE_COMMON_CORE_TESTING_FILE_CONTENTS_H_

#include <string>

namespace speech {
namespace lyrra {

std::string FileContents(const std::string& path);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TESTING_FILE_CONTENTS_H_
