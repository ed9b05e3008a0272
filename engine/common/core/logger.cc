/*
 * Routes every engine message through the singleton Logger. Each Log* function except LogPrint
 * first checks the threshold, then formats into a fixed buffer and calls Logger::Write. Write
 * sends the text to the installed sink or to standard output, then aborts on a fatal level.
 * LogFatal never checks the threshold, and SetLevel caps it at fatal.
 */
#include "engine/common/core/logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace speech {
namespace lyrra {
namespace {

constexpr int kMessageBufferSize = 4096;
constexpr char kTag[] = "lyrra";

void FormatAndWrite(int level, const char* format, va_list args) {
  char buffer[kMessageBufferSize];
  // Output longer than 4095 characters is cut; vsnprintf always terminates.
  vsnprintf(buffer, sizeof(buffer), format, args);
  Logger::GetInstance().Write(level, buffer);
}

}  // namespace

Logger& Logger::GetInstance() {
  // Never deleted, so logging during static destruction still finds the logger.
  static Logger* const instance = new Logger;
  return *instance;
}

void Logger::SetLevel(int level) {
  // Negative levels are kept, so IsEnabled passes every level.
  threshold_ = level > kLogLevelFatal ? kLogLevelFatal : level;
}

void Logger::Write(int level, const char* text) {
  if (sink_ != nullptr) {
    sink_(level, kTag, text);
  } else if (level == kLogLevelPrint) {
    fputs(text, stdout);
  } else {
    printf("%d %s\n", level, text);
  }
  if (level == kLogLevelFatal) {
    // Flushes every stdio stream first so earlier buffered output survives the abort.
    fflush(nullptr);
    abort();
  }
}

LogLevel ToLogLevel(int value) {
  // SetLogLevel(9) becomes threshold 0, which enables every level.
  if (value < kLogLevelPrint || value > kLogLevelFatal) return kLogLevelPrint;
  return static_cast<LogLevel>(value);
}

void SetLogLevel(int value) {
  Logger::GetInstance().SetLevel(ToLogLevel(value));
}

void LogPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // No IsEnabled check: print-level messages are always written.
  FormatAndWrite(kLogLevelPrint, format, args);
  va_end(args);
}

void LogDebug(const char* format, ...) {
  if (!Logger::GetInstance().IsEnabled(kLogLevelDebug)) return;
  va_list args;
  va_start(args, format);
  FormatAndWrite(kLogLevelDebug, format, args);
  va_end(args);
}

void LogInfo(const char* format, ...) {
  if (!Logger::GetInstance().IsEnabled(kLogLevelInfo)) return;
  va_list args;
  va_start(args, format);
  FormatAndWrite(kLogLevelInfo, format, args);
  va_end(args);
}

void LogWarning(const char* format, ...) {
  if (!Logger::GetInstance().IsEnabled(kLogLevelWarning)) return;
  va_list args;
  va_start(args, format);
  FormatAndWrite(kLogLevelWarning, format, args);
  va_end(args);
}

void LogError(const char* format, ...) {
  if (!Logger::GetInstance().IsEnabled(kLogLevelError)) return;
  va_list args;
  va_start(args, format);
  FormatAndWrite(kLogLevelError, format, args);
  va_end(args);
}

void LogFatal(const char* format, ...) {
  // The threshold never exceeds 5, so a fatal message is always written.
  va_list args;
  va_start(args, format);
  FormatAndWrite(kLogLevelFatal, format, args);
  va_end(args);
  abort();  // Write has already aborted; this tells the compiler so.
}

void LogAtLevel(int level, const char* format, ...) {
  // Rechecks the level because LogAtLevel is also called directly, not only through LYRRA_LOG_AT.
  if (!Logger::GetInstance().IsEnabled(level)) return;
  va_list args;
  va_start(args, format);
  FormatAndWrite(level, format, args);
  va_end(args);
}

std::string GetBasename(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A trailing slash returns the whole path: "a/" stays "a/".
  if (slash == std::string::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

}  // namespace lyrra
}  // namespace speech
