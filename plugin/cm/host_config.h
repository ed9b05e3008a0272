// How the host plays the browser: where the persistent file system lives,
// which URLs map to which local files, the audio device's pace and sink,
// where page replies go, and the fault switches. Set it before the module
// creates its first platform object; the platform objects read it when
// they act.
//
// Faults are named switches, each optionally limited to URLs or paths that
// contain a pattern:
//   fs_open        the file system does not open
//   url_open       a URL request fails to open (as when the server is down)
//   http_500       the server answers status 500 with a short error page
//   short_read     URL bodies and file reads deliver at most 1000 bytes a call
//   read_error     a URL body read fails after the first piece; file reads fail
//   truncated      a URL body ends after half of the file
//   overlong       a URL body goes on with endless 'x' bytes after the file
//   corrupt_cache  reads of a file in the file system see its first byte flipped
//   write_error    writes to the file system fail
//   odd_buffer     audio buffers are two bytes longer than a whole frame count

#ifndef PLUGIN_CM_HOST_CONFIG_H_
#define PLUGIN_CM_HOST_CONFIG_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cm {

struct Fault {
  std::string name;
  std::string pattern;  // empty: applies everywhere
};

struct HostConfig {
  // Directory that holds the persistent file system; empty: none opens.
  std::string file_system_root;
  // URL prefixes and the local directories they map to. "file://" URLs
  // always map to the local path that follows.
  std::vector<std::pair<std::string, std::string>> url_prefixes;
  std::vector<Fault> faults;
  // Audio periods run this many times faster than real time; 0 or less:
  // with no pause at all.
  double audio_speed = 1.0;
  // Receives every page reply, on the main thread.
  std::function<void(int32_t instance, const std::string& reply)> on_reply;
  // Receives every audio buffer after the module filled it, on the audio
  // thread: interleaved stereo 16-bit samples at 44100 Hz.
  std::function<void(const int16_t* samples, int frames)> on_audio;

  // True when the fault `name` is on for `subject` (a URL or a path).
  bool HasFault(const std::string& name, const std::string& subject) const;
};

// The process-wide configuration.
HostConfig& GetHostConfig();

// Parses "name[:pattern],name[:pattern],..." into `faults`. False, with
// `error` set, for an unknown name.
bool ParseFaults(const std::string& text, std::vector<Fault>* faults,
                 std::string* error);

}  // namespace cm

#endif  // PLUGIN_CM_HOST_CONFIG_H_
