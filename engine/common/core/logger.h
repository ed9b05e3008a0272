// The engine logger: one process-wide channel for every engine diagnostic.
//
// Messages carry a level (0 print, 1 debug, 2 info, 3 warning, 4 error,
// 5 fatal). Messages below the logger's threshold (2 at start) are neither
// formatted nor written, except LogPrint, which always writes. A written
// message goes to the installed sink, or else to standard output. A fatal
// message ends the process after it has been written.
//
// Engine code logs through the LYRRA_LOG_* macros below, which put
// "[file.cc:LINE] " in front of the message. LogPrint and LogAtLevel are for
// plain output that carries no source prefix.

#ifndef ENGINE_COMMON_CORE_LOGGER_H_
#define ENGINE_COMMON_CORE_LOGGER_H_

#include <string>

namespace speech {
namespace lyrra {

enum LogLevel {
  kLogLevelPrint = 0,
  kLogLevelDebug = 1,
  kLogLevelInfo = 2,
  kLogLevelWarning = 3,
  kLogLevelError = 4,
  kLogLevelFatal = 5,
};

// Receives every written message instead of standard output. The tag is
// always "lyrra". A sink may be called from several threads at once.
typedef void (*LogSink)(int level, const char* tag, const char* text);

class Logger {
 public:
  // The process-wide logger, created at the first call, never destroyed.
  static Logger& GetInstance();

  Logger() = default;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // True when messages of `level` are formatted and written.
  bool IsEnabled(int level) const { return level >= threshold_; }
  int GetLevel() const { return threshold_; }
  bool IsDebug() const { return threshold_ == kLogLevelDebug; }

  // Values above 5 become 5, so fatal messages are always written.
  // Negative values are kept and let every level through.
  void SetLevel(int level);

  // A null sink restores output to standard output.
  void SetSink(LogSink sink) { sink_ = sink; }

  // Writes one formatted message whatever the threshold: to the sink, or to
  // standard output (level 0 as is, other levels as "%d %s\n"). At level 5
  // it then flushes every output stream and aborts.
  void Write(int level, const char* text);

 private:
  LogSink sink_ = nullptr;
  int threshold_ = kLogLevelInfo;
};

// 0 to 5 map to the level of that number, any other value to 0.
LogLevel ToLogLevel(int value);

// Logger::SetLevel(ToLogLevel(value)).
void SetLogLevel(int value);

// Printf-style logging. A message is cut to 4095 characters.
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void LogFatal(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
void LogAtLevel(int level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The part of `path` after its last '/'; the whole path when it has no '/'
// or ends in one.
std::string GetBasename(const std::string& path);

}  // namespace lyrra
}  // namespace speech

// Log statements with the source prefix, e.g.
//   LYRRA_LOG_ERROR("Can't open file \"%s\"", path.c_str());
// reaches the sink or standard output as "[x.cc:36] Can't open file ...".
// The format must be a string literal. Arguments are evaluated only when the
// level is enabled.
#define LYRRA_LOG_AT(level, format, ...)                                    \
  do {                                                                      \
    if (::speech::lyrra::Logger::GetInstance().IsEnabled(level)) {          \
      ::speech::lyrra::LogAtLevel(                                          \
          (level), "[%s:%d] " format,                                       \
          ::speech::lyrra::GetBasename(__FILE__).c_str(),                   \
          __LINE__, ##__VA_ARGS__);                                         \
    }                                                                       \
  } while (0)

#define LYRRA_LOG_DEBUG(format, ...) \
  LYRRA_LOG_AT(::speech::lyrra::kLogLevelDebug, format, ##__VA_ARGS__)
#define LYRRA_LOG_INFO(format, ...) \
  LYRRA_LOG_AT(::speech::lyrra::kLogLevelInfo, format, ##__VA_ARGS__)
#define LYRRA_LOG_WARNING(format, ...) \
  LYRRA_LOG_AT(::speech::lyrra::kLogLevelWarning, format, ##__VA_ARGS__)
#define LYRRA_LOG_ERROR(format, ...) \
  LYRRA_LOG_AT(::speech::lyrra::kLogLevelError, format, ##__VA_ARGS__)

// Never returns.
#define LYRRA_LOG_FATAL(format, ...)                                  \
  ::speech::lyrra::LogFatal("[%s:%d] " format,                        \
                            ::speech::lyrra::GetBasename(__FILE__).c_str(), \
                            __LINE__, ##__VA_ARGS__)

#endif  // ENGINE_COMMON_CORE_LOGGER_H_
