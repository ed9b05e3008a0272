// Stdio resources over temporary files, for tests of records that are
// saved and loaded through the stream kind of FileResource.

#ifndef ENGINE_COMMON_CORE_TESTING_TEMP_STDIO_FILE_H_
#define ENGINE_COMMON_CORE_TESTING_TEMP_STDIO_FILE_H_

#include <functional>
#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

// Runs `save` on a stdio resource writing a new temporary file and returns
// the bytes it wrote, or "<save failed>" when `save` returned false.
std::string SaveToBytes(const std::function<bool(FileResource*)>& save);

// A stdio resource reading `bytes` from a temporary file. The file is
// removed at once, so the resource cannot be cloned.
std::unique_ptr<FileResource> StdioResourceOver(const std::string& bytes);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TESTING_TEMP_STDIO_FILE_H_
