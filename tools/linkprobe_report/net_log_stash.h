// The stash of the network logs: the last lines of /var/log/net.*log,
// oldest log first, kept in one file that survives log rotation.
#ifndef TOOLS_LINKPROBE_REPORT_NET_LOG_STASH_H_
#define TOOLS_LINKPROBE_REPORT_NET_LOG_STASH_H_

#include <stddef.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace linkprobe {

extern const char kLogDirectory[];  // "/var/log"
extern const char kStashFile[];     // "/var/log/linkprobe.net.log"
constexpr size_t kStashLines = 10000;

// Concatenates the regular files of `log_directory` whose names match
// "net.*log", in order of modification time (oldest first), and replaces
// `stash_file` with their last kStashLines lines (mode 0640), as the logs
// stood when opened. Logs are read only as themselves: symbolic links and
// other non-regular files are skipped, and the stash is replaced by rename,
// never written through a link. False, leaving the old stash, when there
// is no log or any step fails.
bool StashNetLogs(const std::string& log_directory,
                  const std::string& stash_file);

// A log open for reading, and its length when it was opened: what is
// written to it later waits for the next stash.
struct LogFile {
  int fd;
  off_t size;
};

// Writes at `out` the last `lines` (at least 1) lines of the logs' bytes
// one after another; a last line without a newline counts as a line. The
// tail is found by reading back from the end, then copied, through one
// fixed buffer: each byte is read at most twice. False when a read or
// write fails or a log ends before its size.
bool CopyLastLines(const std::vector<LogFile>& logs, size_t lines, int out);

}  // namespace linkprobe

#endif  // TOOLS_LINKPROBE_REPORT_NET_LOG_STASH_H_
