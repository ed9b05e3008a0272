// 32-bit forms of the C library's strtol and strtoul that leave errno alone
// unless the conversion itself sets it.

#ifndef BASE_STRTOINT_H_
#define BASE_STRTOINT_H_

#include <cstdint>

// Out-of-range values give INT32_MIN or INT32_MAX (UINT32_MAX) and set
// errno to ERANGE.
int32_t StringToInt32(const char* text, char** end, int base);
uint32_t StringToUint32(const char* text, char** end, int base);

#endif  // BASE_STRTOINT_H_
