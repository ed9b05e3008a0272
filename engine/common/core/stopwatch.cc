/*
 * Starts the timer once by recording the time of day; later Start calls while it is running change
 * nothing.
 */
#include "engine/common/core/stopwatch.h"

namespace speech {
namespace lyrra {

void Stopwatch::Start() {
  if (running_) return;
  running_ = true;
  gettimeofday(&start_, nullptr);
}

}  // namespace lyrra
}  // namespace speech
