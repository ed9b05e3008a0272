/*
 * Maps the platform's persistent file system onto a host directory using POSIX calls. FileSystem
 * holds a shared State with the root and an open flag, and each FileRef built from it copies the
 * pointer, so refs made before Open become usable once it succeeds. FileRef yields a host path
 * only when that state is open and its path passes IsConfinedPath. FileIO opens that host path and
 * does positioned reads and writes on the descriptor. Every operation finishes through Complete,
 * and HostConfig fault switches alter opening, reads and writes.
 */
#include "plugin/cm/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "plugin/cm/host_config.h"
#include "plugin/cm/main_loop.h"
#include "plugin/cm/result_codes.h"

namespace cm {

namespace {

// The per-call cap of the short_read fault: a 3000-byte read returns 1000.
constexpr int32_t kShortReadBytes = 1000;

// Completes `callback` with `result` later on the main thread.
int32_t Complete(const CompletionCallback& callback, int32_t result) {
  // Even immediate errors are posted, so a callback never runs inside the call that started it.
  MainLoop::Get().PostTask([callback, result] { callback.Run(result); });
  return kOkCompletionPending;
}

int32_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kErrorFileNotFound;
    case EEXIST:
      return kErrorFileExists;
    case EACCES:
    case EPERM:
    case ELOOP:
      return kErrorNoAccess;
    default:
      // Anything unlisted, such as ENOSPC or EISDIR, becomes kErrorFailed.
      return kErrorFailed;
  }
}

}  // namespace

bool IsConfinedPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  // POSIX calls stop at the first NUL, so the name they would see differs from the one checked
  // here.
  if (path.find('\0') != std::string::npos) return false;
  size_t start = 1;
  // Splits at each '/' after the leading one; `<=` lets a trailing slash yield a final empty
  // component. "/a/../b" stops at "..", "/a..b" passes because only whole components count, and
  // "/" yields one empty component and passes.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    if (component == "." || component == "..") return false;
    start = end + 1;
  }
  return true;
}

struct FileSystem::State {
  std::string root;
  bool open = false;
};

FileSystem::FileSystem(InstanceHandle, int32_t type) {
  // Only the persistent type gets state. Any other type leaves it null, so Open completes with
  // kErrorBadArgument and refs from it never resolve.
  if (type == kTypeLocalPersistent) state_ = std::make_shared<State>();
}

int32_t FileSystem::Open(int64_t, const CompletionCallback& callback) {
  const HostConfig& host = GetHostConfig();
  if (state_ == nullptr) return Complete(callback, kErrorBadArgument);
  if (host.file_system_root.empty() || host.HasFault("fs_open", "")) {
    return Complete(callback, kErrorFailed);
  }
  struct stat info;
  // The root must already exist as a directory; Open never creates it.
  if (stat(host.file_system_root.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    return Complete(callback, kErrorFailed);
  }
  // Changing the shared State makes refs built before Open usable from here on.
  state_->root = host.file_system_root;
  state_->open = true;
  return Complete(callback, kOk);
}

FileRef::FileRef(const FileSystem& file_system, const std::string& path)
    : file_system_(file_system.state_), path_(path) {}

FileRef FileRef::GetParent() const {
  FileRef parent;
  parent.file_system_ = file_system_;
  const size_t slash = path_.rfind('/');
  // "/voices/en/data.bin" gives "/voices/en". "/x" (slash at 0) and a path with no '/' both give
  // "/".
  parent.path_ = slash == 0 || slash == std::string::npos
                     ? "/"
                     : path_.substr(0, slash);
  return parent;
}

std::string FileRef::HostPath() const {
  if (file_system_ == nullptr || !file_system_->open ||
      !IsConfinedPath(path_)) {
    return "";
  }
  // The path starts with '/', so concatenation places it under root; "/" maps to the root plus a
  // slash.
  return file_system_->root + path_;
}

int32_t FileRef::Delete(const CompletionCallback& callback) {
  const std::string host_path = HostPath();
  // Refusing "/" keeps the root directory itself from being removed.
  if (host_path.empty() || path_ == "/") {
    return Complete(callback, kErrorBadArgument);
  }
  // rmdir runs only when unlink fails, which covers directories; when both fail, the reported
  // errno is rmdir's.
  if (unlink(host_path.c_str()) != 0 && rmdir(host_path.c_str()) != 0) {
    return Complete(callback, ErrorFromErrno(errno));
  }
  return Complete(callback, kOk);
}

int32_t FileRef::MakeDirectory(int32_t flags,
                               const CompletionCallback& callback) {
  const std::string host_path = HostPath();
  if (host_path.empty()) return Complete(callback, kErrorBadArgument);
  // Without kMakeAncestors, an existing directory completes with kErrorFileExists and a missing
  // parent with kErrorFileNotFound.
  if ((flags & kMakeAncestors) == 0) {
    if (mkdir(host_path.c_str(), 0755) != 0) {
      return Complete(callback, ErrorFromErrno(errno));
    }
    return Complete(callback, kOk);
  }
  // Each ancestor in turn, below the root.
  const std::string& root = file_system_->root;
  size_t slash = 0;
  while (true) {
    // For "/voices/en" this makes root+"/voices", then root+"/voices/en". EEXIST at any level, the
    // last included, counts as success.
    slash = path_.find('/', slash + 1);
    const std::string prefix =
        root + (slash == std::string::npos ? path_ : path_.substr(0, slash));
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      return Complete(callback, ErrorFromErrno(errno));
    }
    if (slash == std::string::npos) break;
  }
  return Complete(callback, kOk);
}

FileIO::FileIO(InstanceHandle) {}

FileIO::~FileIO() { Close(); }

FileIO::FileIO(FileIO&& other) noexcept
    : fd_(other.fd_),
      host_path_(std::move(other.host_path_)),
      path_(std::move(other.path_)) {
  // Clearing the source's descriptor keeps its destructor from closing the file now owned here.
  other.fd_ = -1;
}

FileIO& FileIO::operator=(FileIO&& other) noexcept {
  if (this != &other) {
    // The self check keeps x = std::move(x) from closing its own descriptor.
    Close();
    fd_ = other.fd_;
    host_path_ = std::move(other.host_path_);
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void FileIO::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int32_t FileIO::Open(const FileRef& ref, int32_t flags,
                     const CompletionCallback& callback) {
  // A failed Open leaves the object closed rather than still on its previous file.
  Close();
  host_path_ = ref.HostPath();
  path_ = ref.path_;
  // A mode needs kRead or kWrite; kCreate or kTruncate alone is refused.
  if (host_path_.empty() || (flags & (kRead | kWrite)) == 0) {
    return Complete(callback, kErrorBadArgument);
  }
  // O_NOFOLLOW makes a symbolic link as the last component fail with ELOOP, reported as
  // kErrorNoAccess.
  int os_flags = O_CLOEXEC | O_NOFOLLOW;
  if ((flags & kWrite) != 0) {
    // Flags 14 (kWrite|kCreate|kTruncate) become O_WRONLY|O_CREAT|O_TRUNC; adding kRead gives
    // O_RDWR.
    os_flags |= (flags & kRead) != 0 ? O_RDWR : O_WRONLY;
  } else {
    os_flags |= O_RDONLY;
  }
  if ((flags & kCreate) != 0) os_flags |= O_CREAT;
  if ((flags & kTruncate) != 0) os_flags |= O_TRUNC;
  fd_ = open(host_path_.c_str(), os_flags, 0644);
  if (fd_ < 0) return Complete(callback, ErrorFromErrno(errno));
  struct stat info;
  // A read-only open can succeed on a directory, so anything that is not a regular file is
  // rejected here.
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return Complete(callback, kErrorFailed);
  }
  return Complete(callback, kOk);
}

int32_t FileIO::Query(FileInfo* info, const CompletionCallback& callback) {
  struct stat st;
  if (fd_ < 0 || info == nullptr) return Complete(callback, kErrorBadArgument);
  if (fstat(fd_, &st) != 0) return Complete(callback, ErrorFromErrno(errno));
  info->size = st.st_size;
  info->type = S_ISDIR(st.st_mode) ? 1 : 0;
  return Complete(callback, kOk);
}

int32_t FileIO::Read(int64_t offset, char* buffer, int32_t count,
                     const CompletionCallback& callback) {
  const HostConfig& host = GetHostConfig();
  if (fd_ < 0 || buffer == nullptr || count < 0 || offset < 0) {
    return Complete(callback, kErrorBadArgument);
  }
  // Faults match the file-system path, not the host path, so a pattern such as "/c" names files as
  // the module sees them.
  if (host.HasFault("read_error", path_)) return Complete(callback, kErrorFailed);
  if (host.HasFault("short_read", path_)) count = std::min(count, kShortReadBytes);
  // pread leaves the descriptor offset alone, so reads at different offsets do not disturb each
  // other.
  const ssize_t n = pread(fd_, buffer, count, offset);
  if (n < 0) return Complete(callback, ErrorFromErrno(errno));
  // Only a read starting at offset 0 that got at least one byte sees the first byte flipped.
  if (n > 0 && offset == 0 && host.HasFault("corrupt_cache", path_)) {
    buffer[0] = static_cast<char>(buffer[0] ^ 0xFF);
  }
  return Complete(callback, static_cast<int32_t>(n));
}

int32_t FileIO::Write(int64_t offset, const char* data, int32_t count,
                      const CompletionCallback& callback) {
  if (fd_ < 0 || data == nullptr || count < 0 || offset < 0) {
    return Complete(callback, kErrorBadArgument);
  }
  if (GetHostConfig().HasFault("write_error", path_)) {
    return Complete(callback, kErrorFailed);
  }
  // A partial write completes with the shorter count; the caller writes the rest.
  const ssize_t n = pwrite(fd_, data, count, offset);
  if (n < 0) return Complete(callback, ErrorFromErrno(errno));
  return Complete(callback, static_cast<int32_t>(n));
}

}  // namespace cm
