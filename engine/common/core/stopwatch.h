#ifndef ENGINE_COMMON_CORE_STOPWATCH_H_
#define ENGINE_COMMON_CORE_STOPWATCH_H_

#include <sys/time.h>

namespace speech {
namespace lyrra {

// A timer embedded in longer-running jobs (lexicon compiler, audio codecs).
class Stopwatch {
 public:
  Stopwatch() = default;

  // Takes the current time of day as the start time; a running stopwatch
  // keeps the start time it has.
  void Start();

  bool running() const { return running_; }
  double seconds() const { return seconds_; }
  const timeval& start_time() const { return start_; }

 private:
  bool running_ = false;
  double seconds_ = 0.0;
  timeval start_{};
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_STOPWATCH_H_
