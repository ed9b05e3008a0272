// Number-to-text writers for hot paths: no streams, no printf for the
// integers, and no allocation except in the std::string forms. Writers that
// fill a caller buffer need at most kFastToBufferSize bytes. Hexadecimal
// and base-36 digits are lower case.

#ifndef STRINGS_FAST_NUMBER_FORMAT_H_
#define STRINGS_FAST_NUMBER_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/int128.h"

// Room for the longest output (a double with 17 digits and exponent) and
// its NUL.
static const int kFastToBufferSize = 32;

// "00", "01", ..., "99" (200 bytes, then a NUL): pair k starts at 2k.
extern const char kTwoDigitTable[201];

// Decimal digits and a NUL; return the address of the NUL.
char* FastUInt32ToBufferLeft(uint32_t u, char* buffer);
char* FastInt32ToBufferLeft(int32_t i, char* buffer);
char* FastUInt64ToBufferLeft(uint64_t u, char* buffer);
char* FastInt64ToBufferLeft(int64_t i, char* buffer);

// Exactly `digits` low-order hexadecimal digits, zero-padded, and a NUL
// (only the NUL for digits <= 0). Return buffer.
char* HexToBufferWidth(uint64_t value, char* buffer, int digits);
char* Hex64ToBuffer16(uint64_t value, char* buffer);
char* Hex32ToBuffer8(uint32_t value, char* buffer);

// Minimal hexadecimal of a non-negative i, right-aligned: the last digit at
// buffer[20], the NUL at buffer[21]. Returns the first digit.
char* FastHexToBuffer(int i, char* buffer);

// 16 and 32 digits; the high word's come first.
std::string UInt64ToHexString(uint64_t value);
std::string UInt128ToHexString(const UInt128& value);

// Base-36 digits and a NUL at the start of buffer; returns the digit count,
// or 0 when they do not fit in buf_size - 1 bytes.
int UInt64ToBase36(uint64_t value, size_t buf_size, char* buffer);

// "2047", "2K", "2047K", "2M", "-4K": the largest unit of which there are
// at least two, truncated.
std::string ByteCountToText(int64_t bytes);

// The shortest of 6 (float) or 15 (double) significant digits and 8 (17)
// that reads back as the same value. Return buffer.
char* ShortestFloatToBuffer(float f, char* buffer);
char* ShortestDoubleToBuffer(double d, char* buffer);
std::string ShortestFloatText(float f);
std::string ShortestDoubleText(double d);

std::string BoolToText(bool b);

// Removes leading '0' bytes from a text of two or more bytes, keeping the
// last byte: "007" -> "7", "000" -> "0", "0.5" -> ".5".
void StripLeadingZeroDigits(std::string* s);

#endif  // STRINGS_FAST_NUMBER_FORMAT_H_
