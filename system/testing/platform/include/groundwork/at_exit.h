// Test stand-in for the base library's at-exit processing: callbacks
// registered while a manager lives run, last first, when it is destroyed.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_AT_EXIT_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_AT_EXIT_H_

#include <utility>
#include <vector>

namespace base {

class AtExitManager {
 public:
  typedef void (*AtExitCallbackType)(void*);

  AtExitManager();
  ~AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;

  // Without a live manager the callback is dropped.
  static void RegisterCallback(AtExitCallbackType func, void* param);
  static void ProcessCallbacksNow();

 private:
  AtExitManager* next_;
  std::vector<std::pair<AtExitCallbackType, void*>> callbacks_;
};

}  // namespace base

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_AT_EXIT_H_
