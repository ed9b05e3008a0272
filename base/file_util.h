// Whole-file reading and writing, and file existence.

#ifndef BASE_FILE_UTIL_H_
#define BASE_FILE_UTIL_H_

#include <string>

// Replaces *output with the file's whole content. False, with *output left
// as it was, when the file cannot be opened or reading fails.
bool ReadFileToString(const std::string& filename, std::string* output);

// Creates or truncates the file and writes data to it. False when the file
// cannot be opened or the write or the closing flush fails.
bool WriteStringToFile(const std::string& data, const std::string& filename);

// The same, ending the process with a failed check naming the file.
void ReadFileToStringChecked(const std::string& filename, std::string* output);
void WriteStringToFileChecked(const std::string& data,
                              const std::string& filename);

// True when the file can be opened for reading.
bool FileExists(const std::string& filename);

// A status-returning facade over the functions above; the options are
// accepted for the interface's sake and ignored.
struct FileOptions {};
inline FileOptions FileDefaults() { return FileOptions(); }

struct FileStatus {
  bool ok() const { return success_; }
  bool success_;
};

FileStatus GetFileContents(const std::string& filename, std::string* output,
                           const FileOptions& options);
FileStatus SetFileContents(const std::string& filename,
                           const std::string& data,
                           const FileOptions& options);

#endif  // BASE_FILE_UTIL_H_
