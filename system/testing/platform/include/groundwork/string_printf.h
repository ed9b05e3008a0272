// Test stand-in for the base library's formatted strings.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_STRING_PRINTF_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_STRING_PRINTF_H_

#include <string>

namespace base {

std::string StringPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

}  // namespace base

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_GROUNDWORK_STRING_PRINTF_H_
