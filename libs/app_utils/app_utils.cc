/*
 * Implements the process-wide AppUtils object and the free functions that forward to it. A lazily
 * created instance holds an output stream, an error stream, a stopwatch read through a replaceable
 * clock and a progress bar. Log picks one of the two streams by level, and a file-scope flag
 * filters debug messages. OpenLogFile points both streams at one file, so closing must handle a
 * shared file once.
 */
#include "libs/app_utils/app_utils.h"

#include <cstdlib>
#include <cstring>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

AppUtils* instance = nullptr;
// This flag lives outside the object, so Destroy leaves it as it was.
bool debug_enabled = true;

timeval TimeOfDay() {
  timeval now;
  gettimeofday(&now, nullptr);
  return now;
}

bool IsStandardStream(FILE* stream) {
  return stream == stdout || stream == stderr;
}

const char* LevelWord(int level) {
  switch (level) {
    case 1: return "DEBUG: ";
    case 2: return "INFO: ";
    case 3: return "WARN: ";
    case 4: return "ERROR: ";
    case 5: return "FATAL: ";
    default: return "";
  }
}

}  // namespace

AppUtils* AppUtils::Instance() {
  if (instance == nullptr) instance = new AppUtils();
  return instance;
}

void AppUtils::Destroy() {
  delete instance;
  instance = nullptr;
}

AppUtils::AppUtils()
    : out_(stdout),
      err_(stderr),
      progress_(std::make_unique<ProgressBar>()),
      clock_(TimeOfDay) {}

AppUtils::~AppUtils() { CloseLogFile(); }

bool AppUtils::IsLoggingToFile() const { return out_ != stdout; }

bool AppUtils::OpenLogFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  // The old streams are closed only once the new file is open, so a failed open changes nothing.
  if (out_ != nullptr || err_ != nullptr) CloseLogFile();
  out_ = file;
  err_ = file;
  return true;
}

void AppUtils::CloseLogFile() {
  if (out_ != nullptr && !IsStandardStream(out_)) {
    std::fclose(out_);
    // Clearing err_ when it shares out_'s file keeps the second check from closing that file
    // again. Once a log file is closed, both streams are null and Log writes nothing.
    if (err_ == out_) err_ = nullptr;
    out_ = nullptr;
  }
  if (err_ != nullptr && !IsStandardStream(err_)) {
    std::fclose(err_);
    err_ = nullptr;
  }
}

void AppUtils::Start() {
  elapsed_ms_ = 0;
  // A running clock keeps its first start time: Start at 100 s, again at 105 s, then Stop at 106 s
  // gives 6000 ms.
  if (running_) return;
  running_ = true;
  start_time_ = clock_();
}

void AppUtils::Stop(bool print, bool success) {
  if (running_) {
    const timeval now = clock_();
    // The added million microseconds keeps the dividend non-negative, so integer division floors,
    // and the extra 1000 ms is taken off again. For example, 10.500000 s to 11.499000 s gives 1000
    // + 999 - 1000 = 999 ms.
    elapsed_ms_ +=
        1000.0 * (now.tv_sec - start_time_.tv_sec) +
        static_cast<int64_t>((now.tv_usec + 1000000 - start_time_.tv_usec) /
                             1000) -
        1000;
  }
  running_ = false;
  if (!print) return;
  PrintReport(stdout, success);
  if (out_ != nullptr && out_ != stdout) PrintReport(out_, success);
}

void AppUtils::PrintReport(FILE* stream, bool success) const {
  std::fputs(success ? "Done. " : "\n(!!!) FAILED! ", stream);
  // Only above 1000 ms is the time shown in seconds; exactly 1000 ms still prints in milliseconds.
  if (elapsed_ms_ / 1000 > 1) {
    std::fprintf(stream, "Elapsed time: %f sec\n", elapsed_ms_ / 1000);
  } else {
    std::fprintf(stream, "Elapsed time: %f msec\n", elapsed_ms_);
  }
}

void AppUtils::StartProgress(uint32_t total, const std::string& title) {
  progress_->Start(total, title);
}

int AppUtils::AdvanceProgress(void* /*context*/, uint32_t count) {
  progress_->Advance(count);
  return 0;
}

void StartTimer() { AppUtils::Instance()->Start(); }

void StopTimer(bool print, bool success) {
  AppUtils::Instance()->Stop(print, success);
}

void StartProgress(uint32_t total, const std::string& title) {
  AppUtils::Instance()->StartProgress(total, title);
}

int AdvanceProgress(void* context, uint32_t count) {
  return AppUtils::Instance()->AdvanceProgress(context, count);
}

bool IsLoggingToFile() { return AppUtils::Instance()->IsLoggingToFile(); }

bool OpenLogFile(const std::string& path) {
  return AppUtils::Instance()->OpenLogFile(path);
}

void CloseLogFile() { AppUtils::Instance()->CloseLogFile(); }

void SetDebugEnabled(bool enabled) { debug_enabled = enabled; }

void Log(int level, const char* tag, const char* message) {
  if (!debug_enabled && level == 1) return;
  AppUtils* app = AppUtils::Instance();
  // Unknown levels above 2, such as 7, also go to err() and get no level word.
  FILE* stream = level > 2 ? app->err() : app->out();
  if (message == nullptr || stream == nullptr) return;
  if (level != 0) std::fprintf(stream, "[%s] %s", tag, LevelWord(level));
  std::fputs(message, stream);
  // A line feed anywhere in the message, not only at its end, suppresses the added one.
  if (level != 0 && std::strchr(message, '\n') == nullptr) {
    std::fputc('\n', stream);
  }
  std::fflush(stream);
  if (level == 5) std::exit(1);
}

void LogCommandLine(const CommandLine& command_line) {
  std::string text;
  for (int i = 0; i < command_line.argc(); ++i) {
    // A default CommandLine has argc -1, so the loop is skipped and an empty line is logged.
    text += command_line.argv()[i];
    text += ' ';
  }
  // Passing the text through "%s" keeps a '%' in an argument from acting as a format.
  LogInfo("%s", text.c_str());
}

}  // namespace lyrra
}  // namespace speech
