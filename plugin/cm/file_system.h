// The browser's persistent local file system, its file references and file
// input-output. Paths are absolute within the file system ("/dir/name");
// the host keeps the files in a directory of its own, and no path can
// leave it: a path must start with '/', hold no NUL byte and no "." or ".."
// component, or every operation on it fails with kErrorBadArgument.
//
// Every operation returns kOkCompletionPending and completes once on the
// main thread (see result_codes.h).

#ifndef PLUGIN_CM_FILE_SYSTEM_H_
#define PLUGIN_CM_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/cm/completion_callback.h"
#include "plugin/cm/module.h"
#include "plugin/cm/var.h"

namespace cm {

// True for an absolute path that stays inside the file system.
bool IsConfinedPath(const std::string& path);

class FileSystem {
 public:
  static constexpr int32_t kTypeLocalPersistent = 3;

  FileSystem() = default;
  FileSystem(InstanceHandle instance, int32_t type);

  // Completes with kOk once the file system can be used.
  int32_t Open(int64_t expected_size, const CompletionCallback& callback);

 private:
  friend class FileRef;
  struct State;
  std::shared_ptr<State> state_;
};

class FileRef {
 public:
  // Flag of MakeDirectory.
  static constexpr int32_t kMakeAncestors = 1;

  FileRef() = default;
  FileRef(const FileSystem& file_system, const std::string& path);

  // The path in the file system, a string value.
  Var GetPath() const { return Var(path_); }
  // The directory holding this reference ("/" for "/name").
  FileRef GetParent() const;

  int32_t Delete(const CompletionCallback& callback);
  int32_t MakeDirectory(int32_t flags, const CompletionCallback& callback);

 private:
  friend class FileIO;
  // The host path, or empty when the reference is unusable.
  std::string HostPath() const;

  std::shared_ptr<FileSystem::State> file_system_;
  std::string path_;
};

struct FileInfo {
  int64_t size = 0;
  int32_t type = 0;  // 0 regular file, 1 directory
};

class FileIO {
 public:
  // Open flags.
  static constexpr int32_t kRead = 1;
  static constexpr int32_t kWrite = 2;
  static constexpr int32_t kCreate = 4;
  static constexpr int32_t kTruncate = 8;

  FileIO() = default;
  explicit FileIO(InstanceHandle instance);
  ~FileIO();
  FileIO(FileIO&& other) noexcept;
  FileIO& operator=(FileIO&& other) noexcept;

  // Completes with kErrorFileNotFound when reading a file that is absent.
  int32_t Open(const FileRef& ref, int32_t flags,
               const CompletionCallback& callback);
  // `info` must stay valid until the completion.
  int32_t Query(FileInfo* info, const CompletionCallback& callback);
  // Reads up to `count` bytes at `offset` into `buffer` (valid until the
  // completion); completes with the count read, 0 at the end.
  int32_t Read(int64_t offset, char* buffer, int32_t count,
               const CompletionCallback& callback);
  // Completes with the count written.
  int32_t Write(int64_t offset, const char* data, int32_t count,
                const CompletionCallback& callback);

 private:
  void Close();

  int fd_ = -1;
  std::string host_path_;
  std::string path_;
};

}  // namespace cm

#endif  // PLUGIN_CM_FILE_SYSTEM_H_
