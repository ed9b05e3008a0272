#include "base/file_util.h"

#include <fstream>
#include <iterator>

#include "base/logging.h"

bool ReadFileToString(const std::string& filename, std::string* output) {
  std::ifstream in(filename, std::ios::in | std::ios::binary);
  if (!in.is_open()) return false;
  std::string content((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  output->swap(content);
  return true;
}

bool WriteStringToFile(const std::string& data, const std::string& filename) {
  std::ofstream out(filename,
                    std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  out.write(data.data(), data.size());
  if (out.bad()) return false;
  out.close();
  // A close that fails only sets failbit; bad() is what we report.
  return !out.bad();
}

void ReadFileToStringChecked(const std::string& filename, std::string* output) {
  CHECK(ReadFileToString(filename, output)) << "file_name: " << filename;
}

void WriteStringToFileChecked(const std::string& data,
                              const std::string& filename) {
  CHECK(WriteStringToFile(data, filename)) << "file_name: " << filename;
}

bool FileExists(const std::string& filename) {
  std::ifstream in(filename);
  return in.is_open();
}

FileStatus GetFileContents(const std::string& filename, std::string* output,
                           const FileOptions&) {
  return FileStatus{ReadFileToString(filename, output)};
}

FileStatus SetFileContents(const std::string& filename,
                           const std::string& data, const FileOptions&) {
  return FileStatus{WriteStringToFile(data, filename)};
}
