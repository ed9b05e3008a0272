// Test stand-in for the base library's command line: switches are
// arguments "--name" or "--name=value".
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_COMMAND_LINE_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_COMMAND_LINE_H_

#include <set>
#include <string>

namespace base {

class CommandLine {
 public:
  static bool Init(int argc, const char* const* argv);
  static CommandLine* ForCurrentProcess();

  bool HasSwitch(const std::string& name) const;

 private:
  std::set<std::string> switches_;
};

}  // namespace base

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_COMMAND_LINE_H_
