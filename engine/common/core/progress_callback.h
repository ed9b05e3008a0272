#ifndef ENGINE_COMMON_CORE_PROGRESS_CALLBACK_H_
#define ENGINE_COMMON_CORE_PROGRESS_CALLBACK_H_

#include <cstdint>
#include <string>

namespace speech {
namespace lyrra {

// Turns progress through a number of items into calls of an optional
// notification function, lent by whoever started a voice load or save.
//
// The function gets (0, amount, message) where amount is a total to come
// (above 1), 1 for one step, 0 for a message alone or -1 for the end, and
// message is null or the text to show. Every operation returns 0 and calls
// nothing when no function is installed; otherwise it returns the function's
// result.
class ProgressCallback {
 public:
  using Function = int (*)(uint32_t zero, int32_t amount, const char* message);

  explicit ProgressCallback(Function function = nullptr)
      : function_(function) {}

  // Announces `total` steps; only a total above 1 is announced.
  int Start(int total);
  int Step();
  int Finish();
  int StepWithMessage(const std::string& message);
  int SetMessage(const std::string& message);

  // Called once per item with the item's index: spreads `steps` steps evenly
  // over `count` items. With fewer items than steps each call gives
  // steps / count steps and returns the last non-zero result; otherwise every
  // ceil(count / steps)-th index gives one step. Returns 0 when count or
  // steps is not positive.
  int Advance(int index, int count, int steps);

  // SetMessage(message) when index is a multiple of interval, then Advance.
  int AdvanceWithMessage(const std::string& message, int index, int count,
                         int interval, int steps);

 private:
  int Call(int32_t amount, const char* message) const {
    return function_(0, amount, message);
  }

  Function function_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_PROGRESS_CALLBACK_H_
