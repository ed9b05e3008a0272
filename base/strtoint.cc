#include "base/strtoint.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Runs a conversion with errno cleared and puts the caller's errno back
// unless the conversion set it.
template <typename Convert>
auto KeepingErrno(Convert convert) {
  const int saved = errno;
  errno = 0;
  auto result = convert();
  if (errno == 0) errno = saved;
  return result;
}

}  // namespace

int32_t StringToInt32(const char* text, char** end, int base) {
  return KeepingErrno([&]() -> int32_t {
    const long value = strtol(text, end, base);
    if (value > INT32_MAX) {
      errno = ERANGE;
      return INT32_MAX;
    }
    if (value < INT32_MIN) {
      errno = ERANGE;
      return INT32_MIN;
    }
    return static_cast<int32_t>(value);
  });
}

uint32_t StringToUint32(const char* text, char** end, int base) {
  return KeepingErrno([&]() -> uint32_t {
    const unsigned long value = strtoul(text, end, base);
    if (errno == ERANGE) return UINT32_MAX;
    // A negated magnitude that fits 32 bits wraps, as a 32-bit strtoul
    // gives it; any other value above the range saturates.
    if (value > UINT32_MAX && -value > UINT32_MAX) {
      errno = ERANGE;
      return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
  });
}
