// File-list and file-name helpers for command-line tools that process lists
// of files. Lines are read with ReadLine (whitespace-stripped); all output
// goes through FileResource.

#ifndef LIBS_IO_IO_UTILS_H_
#define LIBS_IO_IO_UTILS_H_

#include <set>
#include <string>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

// One value in the machine's byte order; false when the resource takes or
// gives less.
template <typename T>
bool WriteValue(FileResource* file, T value) {
  return file->Write(&value, sizeof(T), 1) == 1;
}
template <typename T>
bool ReadValue(FileResource* file, T* value) {
  return ReadValues(file, value, 1, false) == 1;
}

// True when the file can be opened for reading.
bool FileExists(const std::string& path);

// The text after the last '.', when that '.' comes after the last '/';
// otherwise empty ("name.tar.gz" gives "gz", "dir.old/name" and "name." "").
std::string GetExtension(const std::string& path);

// Puts `suffix` before the text from the path's last '.' on ("a/b.wav" with
// "x" gives "a/b.x.wav"), or appends "." + suffix when there is no '.'.
// The last '.' may be in a directory name. An empty suffix changes nothing.
void InsertSuffix(const std::string& suffix, std::string* path);

// Appends `separator` unless the path ends in '/' or '\\'.
void AppendSeparatorIfMissing(char separator, std::string* path);

// `name` when total <= 1; otherwise name + "_" + index with as many digits
// (zero-padded) as `total` has: ("take", 3, 10) gives "take_03".
std::string NumberedName(const std::string& name, int index, int total);

// The local time now as "%d/%b/%y" and "%H:%M:%S".
void GetDateAndTime(std::string* date, std::string* time);

// Replace the output with the file's non-empty lines (the second also leaves
// out lines starting with '#'; ReadStringSet with `stems` takes each line's
// name without directory and last extension). Always true.
bool ReadLines(FileResource* file, std::vector<std::string>* lines);
bool ReadLinesSkippingComments(FileResource* file,
                               std::vector<std::string>* lines);
bool ReadStringSet(FileResource* file, std::set<std::string>* items,
                   bool stems);

// Write each item and "\n"; false as soon as a write writes nothing.
bool WriteLines(FileResource* file, const std::vector<std::string>& lines);
bool WriteStringSet(FileResource* file, const std::set<std::string>& items);

std::string EmptyString();

// Fills `inputs` and `outputs` for a tool run over many files.
//  - With a `list_name`, the caller has read the list into `inputs`; each
//    becomes input_dir/input + input_ext. No inputs: false.
//  - Without one, the inputs are argv[1..argc-1] as given; none: false with
//    the error "No input files specified\n".
// `outputs` gets one entry per input: output_dir/stem + output_ext when
// `make_outputs` is set, else empty. Directories get a '/' when missing.
bool ExpandInputFiles(char** argv, int argc, const std::string& list_name,
                      const std::string& input_dir,
                      const std::string& input_ext,
                      const std::string& output_dir,
                      const std::string& output_ext,
                      std::vector<std::string>* inputs,
                      std::vector<std::string>* outputs, bool make_outputs);

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_IO_IO_UTILS_H_
