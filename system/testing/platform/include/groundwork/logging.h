// Test stand-in for the base library's logging: one line per message,
// "SEVERITY: text", to standard error. Fatal messages abort.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_LOGGING_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_LOGGING_H_

#include <sstream>
#include <string>
#include <vector>

namespace logging {

typedef int LogSeverity;
const LogSeverity LOG_INFO = 0;
const LogSeverity LOG_WARNING = 1;
const LogSeverity LOG_ERROR = 2;
const LogSeverity LOG_FATAL = 3;

int GetMinLogLevel();
void SetMinLogLevel(int level);

class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  LogSeverity severity_;
  std::ostringstream stream_;
};

// Lines logged since the last call, "SEVERITY: text" (test control).
std::vector<std::string> TakeLoggedForTest();

}  // namespace logging

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_LOGGING_H_
