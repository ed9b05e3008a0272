// Test controls of the stand-in jail library: every call is recorded as one
// line ("change_user(j1, nobody)"), and the result of a call can be scripted.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_CELLGUARD_RECORDER_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_CELLGUARD_RECORDER_H_

#include <string>
#include <vector>

namespace cellguard_recorder {

// Forgets the recorded calls and the scripted results; handle numbering
// restarts at 1.
void Reset();

// Makes every later call named `call` ("change_user", "run_pid", ...) return
// `result`. A run call with a non-zero result starts nothing.
void SetResult(const std::string& call, int result);

// The calls made since the last Reset, in order.
std::vector<std::string> Calls();

}  // namespace cellguard_recorder

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_CELLGUARD_RECORDER_H_
