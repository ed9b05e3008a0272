/*
 * Whole-file reading and writing over C stdio, and existence by opening for reading. The checked
 * forms wrap the boolean ones in a fatal check naming the file, and the status forms wrap them in
 * a FileStatus, ignoring the options.
 */
#include "base/file_util.h"

#include <cstdio>

#include "base/logging.h"

bool ReadFileToString(const std::string& filename, std::string* output) {
  FILE* file = fopen(filename.c_str(), "rb");
  if (file == nullptr) return false;
  std::string content;
  char buffer[1 << 14];
  size_t n;
  // Reads in 16 KiB chunks until fread returns 0, which it does at end of file and on error alike;
  // ferror afterwards tells the two apart.
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
    content.append(buffer, n);
  }
  const bool failed = ferror(file) != 0;  // e.g. a directory
  fclose(file);
  if (failed) return false;
  // Swapping only after every step succeeded leaves *output as it was on any failure.
  output->swap(content);
  return true;
}

bool WriteStringToFile(const std::string& data, const std::string& filename) {
  FILE* file = fopen(filename.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      fwrite(data.data(), 1, data.size(), file) == data.size();
  // The close flushes: a failure there loses data too.
  const bool closed = fclose(file) == 0;
  return written && closed;
}

void ReadFileToStringChecked(const std::string& filename, std::string* output) {
  CHECK(ReadFileToString(filename, output)) << "file_name: " << filename;
}

void WriteStringToFileChecked(const std::string& data,
                              const std::string& filename) {
  CHECK(WriteStringToFile(data, filename)) << "file_name: " << filename;
}

bool FileExists(const std::string& filename) {
  // Existence here means openable for reading, so a file that is present but unreadable reports
  // false.
  FILE* file = fopen(filename.c_str(), "r");
  if (file == nullptr) return false;
  fclose(file);
  return true;
}

FileStatus GetFileContents(const std::string& filename, std::string* output,
                           const FileOptions&) {
  return FileStatus{ReadFileToString(filename, output)};
}

FileStatus SetFileContents(const std::string& filename,
                           const std::string& data, const FileOptions&) {
  return FileStatus{WriteStringToFile(data, filename)};
}
