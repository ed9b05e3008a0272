// The host's script: one page message per line, sent as it is (with the
// page's own '\' escaping), and host directives the module never sees. A
// message is handled after the completions already queued; the work it
// starts goes on during the directives that follow (and at the end):
//
//   #wait PREFIX [MS]   wait for a reply, sent at any time, that starts with
//                       PREFIX and that no earlier #wait took (default
//                       timeout: --timeout_ms)
//   #sleep MS           let MS milliseconds pass
//   #drain [MS]         wait until the audio has gone quiet
//   #quit               stop here
//   # text, or #        a comment
//
// An empty line is the empty message. A message that starts with '#' is
// written "\#...": the module's parser reads "\#" as '#'.

#ifndef TOOLS_LYRRA_HOST_HOST_SCRIPT_H_
#define TOOLS_LYRRA_HOST_HOST_SCRIPT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace lyrra_host {

struct ScriptStep {
  enum Kind { kMessage, kWait, kSleep, kDrain, kQuit };
  Kind kind = kMessage;
  std::string text;       // the message, or the prefix of #wait
  int64_t ms = -1;        // -1: the default timeout
  int line = 0;
};

// False, with `error` naming the line, for an unknown directive or a
// directive with a bad argument.
bool ParseScript(const std::string& script, std::vector<ScriptStep>* steps,
                 std::string* error);

}  // namespace lyrra_host

#endif  // TOOLS_LYRRA_HOST_HOST_SCRIPT_H_
