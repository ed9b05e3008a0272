// printf-style formatting into std::string.

#ifndef BASE_STRINGPRINTF_H_
#define BASE_STRINGPRINTF_H_

#include <cstdarg>
#include <string>

// Returns the formatted text.
std::string StringPrintf(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// Empties *dst, then appends the formatted text; returns *dst.
const std::string& StringAssignFormat(std::string* dst, const char* format,
                                      ...)
    __attribute__((format(printf, 2, 3)));

// Append the formatted text to *dst. When the formatter reports an error
// (e.g. a wide character it cannot encode), *dst is left as it was.
void StringAppendFormat(std::string* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void StringAppendV(std::string* dst, const char* format, va_list ap);

// Copies the C string source into dest, doubling every '"', and ends the
// copy with a NUL. Returns the length written without the NUL, or -1 when
// the copy and its NUL do not fit in dest_size bytes (dest then holds a
// part of the copy without a NUL).
int CopyDoublingQuotes(const char* source, char* dest, int dest_size);

#endif  // BASE_STRINGPRINTF_H_
