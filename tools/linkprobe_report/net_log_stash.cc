#include "tools/linkprobe_report/net_log_stash.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace linkprobe {

const char kLogDirectory[] = "/var/log";
const char kStashFile[] = "/var/log/linkprobe.net.log";

namespace {

const char kLogPattern[] = "net.*log";
// The tail is cut whenever the text read grows past this, bounding memory.
const size_t kTrimThreshold = 1 << 20;

struct NetLog {
  std::string name;
  struct timespec mtime;
  int fd;
};

// Oldest first; logs of one time in reverse name order (as "ls -rt" lists).
bool Older(const NetLog& a, const NetLog& b) {
  if (a.mtime.tv_sec != b.mtime.tv_sec) return a.mtime.tv_sec < b.mtime.tv_sec;
  if (a.mtime.tv_nsec != b.mtime.tv_nsec) return a.mtime.tv_nsec < b.mtime.tv_nsec;
  return a.name > b.name;
}

// Opens the matching regular files of `directory`; false on a directory
// that cannot be read.
bool OpenLogs(const std::string& directory, std::vector<NetLog>* logs) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    if (fnmatch(kLogPattern, entry->d_name, 0) != 0) continue;
    int fd = openat(dirfd(dir), entry->d_name,
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      continue;
    }
    logs->push_back({entry->d_name, st.st_mtim, fd});
  }
  closedir(dir);
  return true;
}

bool ReadTail(const std::vector<NetLog>& logs, std::string* tail) {
  char buffer[65536];
  for (const NetLog& log : logs) {
    ssize_t n;
    while ((n = read(log.fd, buffer, sizeof(buffer))) > 0) {
      tail->append(buffer, n);
      if (tail->size() > kTrimThreshold) KeepLastLines(tail, kStashLines);
    }
    if (n < 0) return false;
  }
  KeepLastLines(tail, kStashLines);
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Writes `text` to a new file beside `path` and renames it over `path`.
bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) return false;
  bool written = fchmod(fd, 0640) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

void KeepLastLines(std::string* text, size_t lines) {
  if (text->empty()) return;
  // The newline that ends the text ends its last line, not a line after it.
  size_t pos = text->size() - 1;
  size_t newlines = 0;
  while (pos > 0) {
    --pos;
    if ((*text)[pos] == '\n' && ++newlines == lines) {
      text->erase(0, pos + 1);
      return;
    }
  }
}

bool StashNetLogs(const std::string& log_directory,
                  const std::string& stash_file) {
  std::vector<NetLog> logs;
  if (!OpenLogs(log_directory, &logs)) return false;
  std::sort(logs.begin(), logs.end(), Older);
  std::string tail;
  bool ok = !logs.empty() && ReadTail(logs, &tail);
  for (const NetLog& log : logs) close(log.fd);
  return ok && ReplaceFile(stash_file, tail);
}

}  // namespace linkprobe
