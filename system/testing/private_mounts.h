// Test support: moves the calling process into a private mount namespace so
// that a test can mount scratch file systems over system directories.
#ifndef SYSTEM_TESTING_PRIVATE_MOUNTS_H_
#define SYSTEM_TESTING_PRIVATE_MOUNTS_H_

#include <errno.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>

#include <string>

namespace system_testing {

// Enters the namespace once per process. False, with the reason in
// `*why`, when the system refuses (tests then skip).
inline bool EnterPrivateMountNamespace(std::string* why) {
  static std::string failure = [] {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("private /: ") + strerror(errno);
    }
    return std::string();
  }();
  *why = failure;
  return failure.empty();
}

// Mounts an empty tmpfs on `dir` (in the private namespace).
inline bool MountScratch(const char* dir, std::string* why) {
  if (mount("scratch", dir, "tmpfs", 0, "mode=0755") == 0) return true;
  *why = std::string("tmpfs on ") + dir + ": " + strerror(errno);
  return false;
}

}  // namespace system_testing

#endif  // SYSTEM_TESTING_PRIVATE_MOUNTS_H_
