// Test stand-in for the base library's path type: only its text.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_FILE_PATH_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_FILE_PATH_H_

#include <string>

namespace base {

class FilePath {
 public:
  typedef std::string StringType;

  FilePath() = default;
  explicit FilePath(const StringType& path) : path_(path) {}

  const StringType& value() const { return path_; }

 private:
  StringType path_;
};

}  // namespace base

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_FILE_PATH_H_
