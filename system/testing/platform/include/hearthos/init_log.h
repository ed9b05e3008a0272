// Test stand-in for the platform utility library's log set-up.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_HEARTHOS_INIT_LOG_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_HEARTHOS_INIT_LOG_H_

namespace hearthos {

// Writes "InitLog(flags)" to standard error so tests see the call.
void InitLog(int flags);

}  // namespace hearthos

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_HEARTHOS_INIT_LOG_H_
