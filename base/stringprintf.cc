/*
 * Formats printf-style text into strings. All three variadic entry points funnel into
 * StringAppendV, which formats into a stack buffer and falls back to one exact-size heap buffer.
 * CopyDoublingQuotes is a separate bounded copier that doubles quote characters.
 */
#include "base/stringprintf.h"

#include <cstdio>
#include <memory>

void StringAppendV(std::string* dst, const char* format, va_list ap) {
  // Most texts fit the stack buffer; one heap attempt of the exact size
  // handles the rest.
  char space[1024];
  va_list copy;
  // vsnprintf consumes a va_list and ap may be needed for a second pass, so each pass works on a
  // copy.
  va_copy(copy, ap);
  const int needed = vsnprintf(space, sizeof(space), format, copy);
  va_end(copy);
  if (needed < 0) return;  // formatting error: append nothing
  // needed excludes the NUL, so 1023 characters fit the 1024-byte buffer while 1024 characters go
  // to a heap buffer of 1025.
  if (needed < static_cast<int>(sizeof(space))) {
    dst->append(space, needed);
    return;
  }
  const size_t size = static_cast<size_t>(needed) + 1;
  std::unique_ptr<char[]> buffer(new char[size]);
  va_copy(copy, ap);
  const int written = vsnprintf(buffer.get(), size, format, copy);
  va_end(copy);
  // The second pass is appended only when it reports success and fits, so a failure there also
  // leaves dst untouched.
  if (written >= 0 && static_cast<size_t>(written) < size) {
    dst->append(buffer.get(), written);
  }
}

void StringAppendFormat(std::string* dst, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

std::string StringPrintf(const char* format, ...) {
  std::string result;
  va_list ap;
  va_start(ap, format);
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

const std::string& StringAssignFormat(std::string* dst, const char* format,
                                      ...) {
  // Clearing first makes the result only the new text; a formatting error leaves dst empty.
  dst->clear();
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
  return *dst;
}

int CopyDoublingQuotes(const char* source, char* dest, int dest_size) {
  int written = 0;
  for (const char* p = source; *p != '\0'; ++p) {
    // Example with dest_size 5 and a"b: 'a' is written at 0. The quote at 1 needs 3 of the 4 bytes
    // left and writes two. 'b' at 3 has exactly 2 bytes left, and the NUL lands at index 4.
    const int width = *p == '"' ? 2 : 1;
    // Room for this byte (twice for a quote) and the NUL.
    if (dest_size - written < width + 1) return -1;
    if (*p == '"') dest[written++] = '"';
    dest[written++] = *p;
  }
  // The loop never runs for an empty source, so this check catches dest_size 0 before the NUL is
  // written.
  if (dest_size < 1) return -1;
  dest[written] = '\0';
  return written;
}
