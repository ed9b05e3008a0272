// The stash of the network logs: the last lines of /var/log/net.*log,
// oldest log first, kept in one file that survives log rotation.
#ifndef TOOLS_LINKPROBE_REPORT_NET_LOG_STASH_H_
#define TOOLS_LINKPROBE_REPORT_NET_LOG_STASH_H_

#include <stddef.h>

#include <string>

namespace linkprobe {

extern const char kLogDirectory[];  // "/var/log"
extern const char kStashFile[];     // "/var/log/linkprobe.net.log"
constexpr size_t kStashLines = 10000;

// Concatenates the regular files of `log_directory` whose names match
// "net.*log", in order of modification time (oldest first), and replaces
// `stash_file` with their last kStashLines lines (mode 0640). Logs are read
// only as themselves: symbolic links and other non-regular files are
// skipped, and the stash is replaced by rename, never written through a
// link. False, leaving the old stash, when there is no log or any step fails.
bool StashNetLogs(const std::string& log_directory,
                  const std::string& stash_file);

// Cuts `text` to its last `lines` lines; a last line without a newline
// counts as a line.
void KeepLastLines(std::string* text, size_t lines);

}  // namespace linkprobe

#endif  // TOOLS_LINKPROBE_REPORT_NET_LOG_STASH_H_
