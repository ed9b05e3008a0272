// linkprobe-report: stashes the tail of the network logs for diagnostics.
#include "groundwork/at_exit.h"
#include "groundwork/command_line.h"
#include "groundwork/logging.h"
#include "hearthos/init_log.h"
#include "tools/linkprobe_report/net_log_stash.h"

namespace {

const char kHelpSwitch[] = "help";
const char kUploadSwitch[] = "upload";
const char kHelpText[] =
    "\nAvailable Switches:\n"
    "  --help\n"
    "    Show this help message.\n"
    "  --upload\n"
    "    Upload the diagnostics logs.\n";

// Writes through a LogMessage only when the minimum log level allows this severity; the tests
// expect the output to carry a prefix such as "INFO: ".
void Log(logging::LogSeverity severity, const char* file, int line,
         const char* text) {
  if (logging::GetMinLogLevel() <= severity) {
    logging::LogMessage(file, line, severity).stream() << text;
  }
}

}  // namespace

int main(int argc, char** argv) {
  base::AtExitManager exit_manager;
  base::CommandLine::Init(argc, argv);
  const base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  // Help is checked before InitLog and before the stash, so "--upload --help" only prints the
  // switches and exits with 0.
  if (command_line->HasSwitch(kHelpSwitch)) {
    Log(logging::LOG_INFO, __FILE__, __LINE__, kHelpText);
    return 0;
  }

  hearthos::InitLog(5);
  if (linkprobe::StashNetLogs(linkprobe::kLogDirectory, linkprobe::kStashFile)) {
    Log(logging::LOG_INFO, __FILE__, __LINE__, "net.log stashed.");
  } else {
    Log(logging::LOG_ERROR, __FILE__, __LINE__, "Unable to stash net.log.");
  }
  // Upload is checked only after the stash, so the logs are still stashed before the program exits
  // with 1.
  if (command_line->HasSwitch(kUploadSwitch)) {
    Log(logging::LOG_ERROR, __FILE__, __LINE__,
        "Uploading the diagnostics logs is not supported.");
    return 1;
  }
  return 0;
}
