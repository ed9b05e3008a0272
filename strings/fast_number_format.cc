/*
 * Turns integers into decimal, hexadecimal and base-36 text, byte counts into unit text, and
 * floating-point values into short text that reads back. Decimal output copies digit pairs from a
 * table. The 32-bit writer picks a branch by digit count. The 64-bit writer recurses in nine-digit
 * blocks down to it. Signed forms write '-' and pass the magnitude on. Floating-point text is
 * tried at a short precision and retried longer when it does not read back equal.
 */
#include "strings/fast_number_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/logging.h"
#include "base/stringprintf.h"
#include "strings/numbers.h"

// Two bytes per value from 0 to 99, so pair k starts at offset 2k; the literal's NUL fills the
// last byte.
const char kTwoDigitTable[201] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

namespace {

const char kHexDigits[] = "0123456789abcdef";
const char kBase36Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

inline char* PutPair(uint32_t pair, char* out) {
  memcpy(out, &kTwoDigitTable[2 * pair], 2);
  return out + 2;
}

// Exactly 2 * pairs digits of u (u < 100^pairs), most significant first.
inline char* PutPairs(uint32_t u, int pairs, char* out) {
  // Falls through from the highest pair needed, reducing u each time, so leading zeros are
  // written: u = 5 with pairs = 2 gives "0005".
  switch (pairs) {
    case 4:
      out = PutPair(u / 1000000, out);
      u %= 1000000;
      [[fallthrough]];
    case 3:
      out = PutPair(u / 10000, out);
      u %= 10000;
      [[fallthrough]];
    case 2:
      out = PutPair(u / 100, out);
      u %= 100;
      [[fallthrough]];
    default:
      return PutPair(u, out);
  }
}

inline char* PutDigit(uint32_t d, char* out) {
  *out = static_cast<char>('0' + d);
  return out + 1;
}

// Exactly nine digits of u < 10^9.
char* PutNineDigits(uint32_t u, char* out) {
  // Four padded pairs come first, then the last digit alone: 1234567 gives "001234567".
  out = PutPair(u / 10000000, out);
  u %= 10000000;
  out = PutPair(u / 100000, out);
  u %= 100000;
  out = PutPair(u / 1000, out);
  u %= 1000;
  out = PutPair(u / 10, out);
  return PutDigit(u % 10, out);
}

}  // namespace

char* FastUInt32ToBufferLeft(uint32_t u, char* buffer) {
  char* out = buffer;
  // Ten digits: the first pair is u / 10^8, at most 42, followed by eight padded digits.
  if (u >= 1000000000) {
    out = PutPair(u / 100000000, out);
    out = PutPairs(u % 100000000, 4, out);
  } else if (u < 10) {
    out = PutDigit(u, out);
  } else if (u < 100) {
    out = PutPair(u, out);
  } else if (u < 1000) {
    out = PutDigit(u / 100, out);
    out = PutPair(u % 100, out);
  } else if (u < 10000) {
    out = PutPairs(u, 2, out);
  } else if (u < 100000) {
    out = PutDigit(u / 10000, out);
    out = PutPairs(u % 10000, 2, out);
  } else if (u < 1000000) {
    out = PutPairs(u, 3, out);
  } else if (u < 10000000) {
    out = PutDigit(u / 1000000, out);
    out = PutPairs(u % 1000000, 3, out);
  } else if (u < 100000000) {
    out = PutPairs(u, 4, out);
  } else {
    out = PutDigit(u / 100000000, out);
    out = PutPairs(u % 100000000, 4, out);
  }
  *out = '\0';
  return out;
}

char* FastInt32ToBufferLeft(int32_t i, char* buffer) {
  uint32_t u = static_cast<uint32_t>(i);
  if (i < 0) {
    *buffer++ = '-';
    // Negating in unsigned arithmetic gives INT32_MIN's magnitude, 2147483648, without signed
    // overflow.
    u = 0 - u;
  }
  return FastUInt32ToBufferLeft(u, buffer);
}

char* FastUInt64ToBufferLeft(uint64_t u, char* buffer) {
  if ((u >> 32) == 0) return FastUInt32ToBufferLeft(static_cast<uint32_t>(u), buffer);
  // At 2^32 and above, the text is u / 10^9 followed by exactly nine padded digits: 4294967296
  // gives "4" and "294967296". The recursive call's NUL is overwritten.
  char* out = FastUInt64ToBufferLeft(u / 1000000000, buffer);
  out = PutNineDigits(static_cast<uint32_t>(u % 1000000000), out);
  *out = '\0';
  return out;
}

char* FastInt64ToBufferLeft(int64_t i, char* buffer) {
  uint64_t u = static_cast<uint64_t>(i);
  if (i < 0) {
    *buffer++ = '-';
    u = 0 - u;
  }
  return FastUInt64ToBufferLeft(u, buffer);
}

char* HexToBufferWidth(uint64_t value, char* buffer, int digits) {
  if (digits <= 0) {
    buffer[0] = '\0';
    return buffer;
  }
  // Digits are filled from the right one nibble at a time, so extra width pads with '0' and a
  // short width keeps the low digits: 0x12345 at width 4 is "2345".
  buffer[digits] = '\0';
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = kHexDigits[value & 0xf];
    value >>= 4;
  }
  return buffer;
}

char* Hex64ToBuffer16(uint64_t value, char* buffer) {
  return HexToBufferWidth(value, buffer, 16);
}

char* Hex32ToBuffer8(uint32_t value, char* buffer) {
  return HexToBufferWidth(value, buffer, 8);
}

char* FastHexToBuffer(int i, char* buffer) {
  CHECK_GE(i, 0) << "FastHexToBuffer() wants non-negative integers, not "
                 << i;
  // buffer needs 22 bytes; the do-while loop makes 0 print as "0".
  char* p = buffer + 21;
  *p-- = '\0';
  unsigned value = static_cast<unsigned>(i);
  do {
    *p-- = kHexDigits[value & 0xf];
    value >>= 4;
  } while (value > 0);
  return p + 1;
}

std::string UInt64ToHexString(uint64_t value) {
  char buffer[17];
  return Hex64ToBuffer16(value, buffer);
}

std::string UInt128ToHexString(const UInt128& value) {
  return UInt64ToHexString(value.hi) + UInt64ToHexString(value.lo);
}

int UInt64ToBase36(uint64_t value, size_t buf_size, char* buffer) {
  CHECK_GT(buf_size, 0);
  CHECK(buffer);
  buffer[buf_size - 1] = '\0';
  if (buf_size == 1) return 0;
  char* p = buffer + buf_size - 2;
  size_t digits = 0;
  do {
    // All buf_size - 1 slots are full and another digit is due: 36 with buf_size 2 writes '0' and
    // stops here.
    if (digits == buf_size - 1) return 0;
    *p-- = kBase36Digits[value % 36];
    value /= 36;
    ++digits;
  } while (value > 0);
  // The digits end at buf_size - 2 after being written right to left; this moves them and the NUL
  // to the start.
  memmove(buffer, p + 1, digits + 1);
  return static_cast<int>(digits);
}

std::string ByteCountToText(int64_t bytes) {
  const char* sign = bytes >= 0 ? "" : "-";
  const int64_t v =
      bytes >= 0 ? bytes : (bytes == INT64_MIN ? INT64_MAX : -bytes);
  const char* suffix = "";
  int64_t count = v;
  // A unit is used only when at least two of it fit, and the shift truncates: 2097151 holds one M
  // but 2047 K, so it gives "2047K".
  if ((v >> 40) >= 2) {
    suffix = "T";
    count = v >> 40;
  } else if ((v >> 30) >= 2) {
    suffix = "G";
    count = v >> 30;
  } else if ((v >> 20) >= 2) {
    suffix = "M";
    count = v >> 20;
  } else if ((v >> 10) >= 2) {
    suffix = "K";
    count = v >> 10;
  }
  return StringPrintf("%s%lld%s", sign, static_cast<long long>(count), suffix);
}

char* ShortestFloatToBuffer(float f, char* buffer) {
  int snprintf_result = snprintf(buffer, kFastToBufferSize, "%.*g", 6,
                                 static_cast<double>(f));
  CHECK(snprintf_result > 0 && snprintf_result < kFastToBufferSize);
  float back;
  // A NaN never compares equal, so it always takes the 8-digit form.
  if (!ParseWholeFloat(buffer, &back) || back != f) {
    snprintf_result = snprintf(buffer, kFastToBufferSize, "%.*g", 8,
                               static_cast<double>(f));
    CHECK(snprintf_result > 0 && snprintf_result < kFastToBufferSize);
  }
  return buffer;
}

char* ShortestDoubleToBuffer(double d, char* buffer) {
  int snprintf_result = snprintf(buffer, kFastToBufferSize, "%.*g", 15, d);
  CHECK(snprintf_result > 0 && snprintf_result < kFastToBufferSize);
  if (strtod(buffer, nullptr) != d) {
    snprintf_result = snprintf(buffer, kFastToBufferSize, "%.*g", 17, d);
    CHECK(snprintf_result > 0 && snprintf_result < kFastToBufferSize);
  }
  return buffer;
}

std::string ShortestFloatText(float f) {
  char buffer[kFastToBufferSize];
  return ShortestFloatToBuffer(f, buffer);
}

std::string ShortestDoubleText(double d) {
  char buffer[kFastToBufferSize];
  return ShortestDoubleToBuffer(d, buffer);
}

std::string BoolToText(bool b) { return b ? "true" : "false"; }

void StripLeadingZeroDigits(std::string* s) {
  if (s->size() <= 1 || (*s)[0] != '0') return;
  const char* begin = s->c_str();
  const char* last = begin + s->size() - 1;
  const char* ptr = begin;
  while (ptr < last && *ptr == '0') ++ptr;
  CHECK_GT(ptr, begin);
  s->erase(0, ptr - begin);
}
