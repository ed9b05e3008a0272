// A temporary folder for a test's files, removed with the files written
// through it when the object goes.
//
//   TempDirectory directory("/tmp/name_test_XXXXXX");
//   ASSERT_TRUE(directory.ok());
//   directory.Write("data.txt", "language \"en-US\" ;\n");
//   project.SetPrefix(directory.path());

#ifndef ENGINE_COMMON_CORE_TESTING_TEMP_DIRECTORY_H_
#define ENGINE_COMMON_CORE_TESTING_TEMP_DIRECTORY_H_

#include <string>
#include <vector>

namespace speech {
namespace lyrra {

class TempDirectory {
 public:
  // `pattern` ends in "XXXXXX", as mkdtemp takes it.
  explicit TempDirectory(const std::string& pattern);
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // False when the folder could not be made; path() is then empty.
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // Writes (or rewrites) the file `name` in the folder.
  void Write(const std::string& name, const std::string& bytes);

 private:
  std::string path_;
  std::vector<std::string> written_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TESTING_TEMP_DIRECTORY_H_
