// The built-in table of default data files: the files of one unit-selection
// voice, by the name under which each is cached and registered, with its
// download address, expected MD5 and size.
//
// Nothing loads them: the page names every data file itself. Each accessor
// takes a flag that selects the built-in table; without it the table is
// empty.

#ifndef PLUGIN_MEMORY_FILE_DEFAULT_DATA_FILES_H_
#define PLUGIN_MEMORY_FILE_DEFAULT_DATA_FILES_H_

#include <cstdint>
#include <string>

namespace speech {
namespace lyrra {

struct DefaultDataFile {
  const char* name;
  const char* url;
  // 32 lower-case hexadecimal digits when known; empty for these files,
  // whose contents this build does not have.
  const char* md5;
  int32_t size;
  int32_t reserved;  // 0 in every record
};

// 10 with the flag, 0 without.
int DefaultDataFileCount(bool use_defaults);

// Record `index` of the selected table, or null (with a logged error) when
// the index is outside it.
const DefaultDataFile* DefaultDataFileAt(bool use_defaults, int index);

// The first record's name with the flag, else "".
std::string DefaultProjectFilePath(bool use_defaults);

// "/lyrra-kqd-unit-03" with the flag, else "".
std::string DefaultPathPrefix(bool use_defaults);

}  // namespace lyrra
}  // namespace speech

#endif  // PLUGIN_MEMORY_FILE_DEFAULT_DATA_FILES_H_
