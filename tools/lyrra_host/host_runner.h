// Plays the browser for the module: runs a script of page messages and
// host directives on the main loop, writes every reply with its sequence
// number and audio position, and appends the audio to a WAV file.

#ifndef TOOLS_LYRRA_HOST_HOST_RUNNER_H_
#define TOOLS_LYRRA_HOST_HOST_RUNNER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugin/cm/host_config.h"

namespace lyrra_host {

struct HostOptions {
  std::string script;           // the script's text
  std::string file_system;      // persistent file-system directory
  std::vector<std::pair<std::string, std::string>> url_prefixes;
  std::vector<cm::Fault> faults;
  std::string wav_path;         // empty: no WAV
  // Where replies go: a descriptor the caller opened.
  int reply_fd = 1;
  double audio_speed = 1.0;
  int64_t timeout_ms = 10000;   // default of #wait and #drain
};

// Exit statuses of RunHost.
enum HostStatus {
  kHostOk = 0,
  kHostModuleError = 1,   // the module replied "error"
  kHostTimeout = 2,       // a #wait or #drain timed out
  kHostUsageError = 3,    // a bad script, option or output file
};

// Runs the whole script (or up to #quit), then destroys the instance.
// Reply lines are "<sequence> <audio frames so far> <reply>".
int RunHost(const HostOptions& options);

// Parses "PREFIX=DIR,PREFIX=DIR"; false for an item without '='.
bool ParseUrlMap(const std::string& text,
                 std::vector<std::pair<std::string, std::string>>* map);

}  // namespace lyrra_host

#endif  // TOOLS_LYRRA_HOST_HOST_RUNNER_H_
