/*
 * Forwards the core's thread query and its delayed callbacks to the process-wide MainLoop.
 */
#include "plugin/cm/core.h"

#include "plugin/cm/main_loop.h"

namespace cm {

bool Core::IsMainThread() const { return MainLoop::Get().IsMainThread(); }

void Core::CallOnMainThread(int32_t delay_ms,
                            const CompletionCallback& callback,
                            int32_t result) {
  // The callback and result are captured by value, so the caller's copy need not outlive this
  // call.
  MainLoop::Get().PostTask([callback, result] { callback.Run(result); },
                           delay_ms);
}

}  // namespace cm
