// Console utilities for applications built on the engine's libraries: a
// process-wide object with an output and an error stream (standard output
// and error, or one log file), a level logger writing to them, a stopwatch
// and a progress bar.
//
//   StartTimer();
//   ... work ...
//   StopTimer(true, ok);   // "Done. Elapsed time: 1.500000 sec"
//   Log(3, "tool", "odd input");   // "[tool] WARN: odd input" on the error
//                                  // stream
//
// These write only to C streams; they share nothing with the engine logger.

#ifndef LIBS_APP_UTILS_APP_UTILS_H_
#define LIBS_APP_UTILS_APP_UTILS_H_

#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "libs/app_utils/progress_bar.h"

namespace speech {
namespace lyrra {

// The time of day the stopwatch reads; tests replace it.
using Clock = timeval (*)();

class AppUtils {
 public:
  // The process's object, created at the first call.
  static AppUtils* Instance();
  // Deletes it; the next Instance() creates a new one.
  static void Destroy();

  AppUtils(const AppUtils&) = delete;
  AppUtils& operator=(const AppUtils&) = delete;
  // Closes the log file.
  ~AppUtils();

  FILE* out() const { return out_; }
  FILE* err() const { return err_; }
  // True when `out` is not standard output.
  bool IsLoggingToFile() const;

  // Opens (truncating) `path` as both streams, closing a log file opened
  // before. False, changing nothing, when it cannot be opened.
  bool OpenLogFile(const std::string& path);
  // Closes the log file, once, and forgets it.
  void CloseLogFile();

  // Clears the elapsed time; starts the clock when it is not running.
  void Start();
  // Adds the whole milliseconds since Start while running and stops. With
  // `print`, reports "Done. " (or "\n(!!!) FAILED! " without `success`) and
  // the elapsed time to standard output, and again to `out` when that is a
  // file.
  void Stop(bool print, bool success);
  double elapsed_ms() const { return elapsed_ms_; }
  void set_clock(Clock clock) { clock_ = clock; }

  void StartProgress(uint32_t total, const std::string& title);
  int AdvanceProgress(void* context, uint32_t count);

 private:
  AppUtils();
  void PrintReport(FILE* stream, bool success) const;

  FILE* out_;
  FILE* err_;
  std::unique_ptr<ProgressBar> progress_;
  bool running_ = false;
  double elapsed_ms_ = 0;
  timeval start_time_{};
  Clock clock_;
};

// The stopwatch and progress bar of AppUtils::Instance().
void StartTimer();
void StopTimer(bool print, bool success);
void StartProgress(uint32_t total, const std::string& title);
// Returns 0; `context` is not used.
int AdvanceProgress(void* context, uint32_t count);
bool IsLoggingToFile();
bool OpenLogFile(const std::string& path);
void CloseLogFile();

// Debug messages (level 1) are printed only while enabled (at start).
void SetDebugEnabled(bool enabled);

// Prints `message` (as text, never as a format) on the error stream for
// levels above 2, else on the output stream. Levels other than 0 get
// "[tag] ", a level word ("DEBUG: ", "INFO: ", "WARN: ", "ERROR: ",
// "FATAL: ") and a line feed unless the message holds one. Level 5 then
// ends the process with status 1. A null message prints nothing.
void Log(int level, const char* tag, const char* message);

// A program's command line, for the record.
class CommandLine {
 public:
  CommandLine() = default;
  CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

  int argc() const { return argc_; }
  char** argv() const { return argv_; }

 private:
  int argc_ = -1;
  char** argv_ = nullptr;
};

// Logs the arguments, each followed by a blank, at info level through the
// engine logger.
void LogCommandLine(const CommandLine& command_line);

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_APP_UTILS_APP_UTILS_H_
