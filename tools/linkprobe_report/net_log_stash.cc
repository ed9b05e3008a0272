#include "tools/linkprobe_report/net_log_stash.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace linkprobe {

const char kLogDirectory[] = "/var/log";
const char kStashFile[] = "/var/log/linkprobe.net.log";

namespace {

const char kLogPattern[] = "net.*log";
// Logs are read and the stash written through a buffer of this size.
const size_t kBufferSize = 1 << 16;

struct NetLog {
  std::string name;
  struct timespec mtime;
  LogFile file;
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
    logs->push_back({entry->d_name, st.st_mtim, {fd, st.st_size}});
  }
  closedir(dir);
  return true;
}

// Reads the `size` bytes of `fd` at `offset`; false when they are not all
// there.
bool ReadAt(int fd, char* buffer, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = pread(fd, buffer, size, offset);
    if (n <= 0) return false;
    buffer += n;
    size -= n;
    offset += n;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// Where the tail of the logs starts: a log and an offset in it.
struct TailStart {
  size_t log = 0;
  off_t offset = 0;
};

// Reads back from the end of the logs to the start of their last `lines`
// lines, into *start (the first byte of all when they have fewer).
bool FindTailStart(const std::vector<LogFile>& logs, size_t lines,
                   char* buffer, TailStart* start) {
  *start = TailStart();
  // The newline that ends the text ends its last line, not a line after it.
  bool at_last_byte = true;
  size_t newlines = 0;
  for (size_t i = logs.size(); i-- > 0;) {
    for (off_t end = logs[i].size; end > 0;) {
      const size_t n = std::min<off_t>(end, kBufferSize);
      const off_t begin = end - n;
      if (!ReadAt(logs[i].fd, buffer, n, begin)) return false;
      size_t scan = at_last_byte ? n - 1 : n;
      at_last_byte = false;
      while (const void* newline = memrchr(buffer, '\n', scan)) {
        scan = static_cast<const char*>(newline) - buffer;
        if (++newlines == lines) {
          *start = {i, begin + static_cast<off_t>(scan) + 1};
          return true;
        }
      }
      end = begin;
    }
  }
  return true;
}

// Writes `logs` at `out`, from `start` to their ends.
bool CopyFrom(const std::vector<LogFile>& logs, TailStart start, char* buffer,
              int out) {
  for (size_t i = start.log; i < logs.size(); ++i) {
    for (off_t at = i == start.log ? start.offset : 0; at < logs[i].size;) {
      const size_t n = std::min<off_t>(logs[i].size - at, kBufferSize);
      if (!ReadAt(logs[i].fd, buffer, n, at) || !WriteAll(out, buffer, n)) {
        return false;
      }
      at += n;
    }
  }
  return true;
}

// Writes the tail of `logs` to a new file beside `path` and renames it over
// `path`.
bool ReplaceFile(const std::string& path, const std::vector<LogFile>& logs) {
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(&temp[0], O_CLOEXEC);
  if (fd < 0) return false;
  bool written = fchmod(fd, 0640) == 0 &&
                 CopyLastLines(logs, kStashLines, fd) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool CopyLastLines(const std::vector<LogFile>& logs, size_t lines, int out) {
  std::vector<char> buffer(kBufferSize);
  TailStart start;
  return FindTailStart(logs, lines, buffer.data(), &start) &&
         CopyFrom(logs, start, buffer.data(), out);
}

bool StashNetLogs(const std::string& log_directory,
                  const std::string& stash_file) {
  std::vector<NetLog> logs;
  if (!OpenLogs(log_directory, &logs)) return false;
  std::sort(logs.begin(), logs.end(), Older);
  std::vector<LogFile> files;
  for (const NetLog& log : logs) files.push_back(log.file);
  bool ok = !files.empty() && ReplaceFile(stash_file, files);
  for (const LogFile& file : files) close(file.fd);
  return ok;
}

}  // namespace linkprobe
