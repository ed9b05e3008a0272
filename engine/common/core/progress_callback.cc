/*
 * Forwards progress events to the optional function held by ProgressCallback, encoding each event
 * as an amount passed through Call. Every method returns 0 at once when no function is installed.
 * Advance turns a loop over items into evenly spaced single steps, and AdvanceWithMessage adds an
 * occasional message before it.
 */
#include "engine/common/core/progress_callback.h"

#include <cmath>

namespace speech {
namespace lyrra {

int ProgressCallback::Start(int total) {
  // A total of 1 or less returns 0 and makes no call.
  if (function_ == nullptr || total <= 1) return 0;
  return Call(total, nullptr);
}

int ProgressCallback::Step() {
  if (function_ == nullptr) return 0;
  return Call(1, nullptr);
}

int ProgressCallback::Finish() {
  if (function_ == nullptr) return 0;
  return Call(-1, nullptr);
}

int ProgressCallback::StepWithMessage(const std::string& message) {
  if (function_ == nullptr) return 0;
  return Call(1, message.c_str());
}

int ProgressCallback::SetMessage(const std::string& message) {
  if (function_ == nullptr) return 0;
  return Call(0, message.c_str());
}

int ProgressCallback::Advance(int index, int count, int steps) {
  if (function_ == nullptr || count <= 0 || steps <= 0) return 0;
  // Fewer items than steps: each item gives steps / count calls, rounded down. For example, count
  // 3 and steps 10 give 3 calls per item. The last non-zero result is kept.
  if (count < steps) {
    int result = 0;
    for (int k = steps / count; k > 0; --k) {
      const int r = Call(1, nullptr);
      if (r != 0) result = r;
    }
    return result;
  }
  // For count 2000 and steps 500, every is ceil(4.0) = 4, so indices 0, 4, 8 and so on each step
  // once, 500 calls in all.
  const int every = static_cast<int>(
      std::ceil(static_cast<float>(count) / static_cast<float>(steps)));
  if (index % every != 0) return 0;
  return Call(1, nullptr);
}

int ProgressCallback::AdvanceWithMessage(const std::string& message, int index,
                                         int count, int interval, int steps) {
  if (function_ == nullptr) return 0;
  // Interval 0 sends no message and avoids a modulo by zero. SetMessage's result is dropped; only
  // Advance's is returned.
  if (interval != 0 && index % interval == 0) SetMessage(message);
  return Advance(index, count, steps);
}

}  // namespace lyrra
}  // namespace speech
