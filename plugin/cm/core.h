// The browser core's services to the module: which thread is the main
// thread, and running a callback there.

#ifndef PLUGIN_CM_CORE_H_
#define PLUGIN_CM_CORE_H_

#include <cstdint>

#include "plugin/cm/completion_callback.h"

namespace cm {

class Core {
 public:
  bool IsMainThread() const;
  // Runs `callback` with `result` on the main thread after `delay_ms`.
  // Safe from any thread: it only queues the call.
  void CallOnMainThread(int32_t delay_ms, const CompletionCallback& callback,
                        int32_t result);
};

}  // namespace cm

#endif  // PLUGIN_CM_CORE_H_
