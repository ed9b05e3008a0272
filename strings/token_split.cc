/*
 * Reads one token or number at a time from a C-string cursor, cuts a writable C string into tokens
 * in place, and parses leading integer lists and integer ranges. Each number reader is a lambda
 * around SplitOneNumberToken, which applies the cursor rules: convert at the cursor, require the
 * conversion to stop at a delimiter byte or the terminator, then step past that byte or set the
 * cursor to null. ReadLeadingList and ParseIntRange use the same conversions but report progress
 * through a returned pointer or through the outputs they set.
 */
#include "strings/token_split.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "base/strtoint.h"
#include "strings/ascii_ctype.h"
#include "strings/util.h"

namespace {

// Fails without moving the cursor when the cursor is null, when nothing converts, or when the
// conversion stops on a byte outside delim. In the last case *value already holds the number:
// "12x" stores 12 and returns false.
template <typename T, typename Convert>
bool SplitOneNumberToken(const char** source, const char* delim, T* value,
                         Convert convert) {
  assert(source);
  assert(delim);
  assert(value);
  if (*source == nullptr) return false;
  char* end = nullptr;
  *value = convert(*source, &end);
  if (end == *source) return false;
  // After a delimiter the cursor points just past it, so a trailing delimiter leaves the cursor on
  // the empty string rather than null, and the next read fails because nothing converts there.
  if (*end != '\0' && strchr(delim, *end) == nullptr) return false;
  *source = *end == '\0' ? nullptr : end + 1;
  return true;
}

// These give the base/strtoint conversions the strtol-style (text, end, base) shape, into which
// the lambdas below bind a base.
int32_t Int32(const char* s, char** end, int base) {
  return StringToInt32(s, end, base);
}
uint32_t Uint32(const char* s, char** end, int base) {
  return StringToUint32(s, end, base);
}

// Keeps reading while each number is followed by whitespace, which the next conversion skips. It
// returns the end of the last number when the byte after it is not whitespace, and otherwise the
// start of the attempt that failed. For example, " 1 22\t-3,4" yields 1, 22 and -3 and stops at
// the comma, while "5 " yields 5 and returns the position of the space.
template <typename T, typename Convert>
const char* ReadLeadingList(const char* text, std::vector<T>* out,
                            Convert convert) {
  const char* p = text;
  while (true) {
    char* end = nullptr;
    const T value = convert(p, &end);
    if (end == p) return p;
    out->push_back(value);
    if (!AsciiIsSpace(*end)) return end;
    p = end;
  }
}

// A number ends well at the end of the text or at whitespace.
bool EndsWell(const char* end) { return *end == '\0' || AsciiIsSpace(*end); }

}  // namespace

// A one-byte delim goes to strchr, and anything else goes to strpbrk. Testing delim[0] keeps an
// empty delim away from strchr, which would match the text's own terminator. With an empty set
// strpbrk finds nothing, so the whole rest becomes the token and the cursor becomes null.
std::string SplitOneStringToken(const char** source, const char* delim) {
  assert(source);
  assert(delim);
  if (*source == nullptr) return std::string();
  const char* start = *source;
  const char* found = delim[0] != '\0' && delim[1] == '\0'
                          ? strchr(start, delim[0])
                          : strpbrk(start, delim);
  if (found == nullptr) {
    *source = nullptr;
    return std::string(start);
  }
  *source = found + 1;
  return std::string(start, found - start);
}

bool SplitOneIntToken(const char** source, const char* delim, int* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return Int32(s, e, 0);
  });
}

bool SplitOneInt32Token(const char** source, const char* delim,
                        int32_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return Int32(s, e, 0);
  });
}

bool SplitOneUint32Token(const char** source, const char* delim,
                         uint32_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return Uint32(s, e, 0);
  });
}

bool SplitOneInt64Token(const char** source, const char* delim,
                        int64_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return strtoll(s, e, 0);
  });
}

bool SplitOneUint64Token(const char** source, const char* delim,
                         uint64_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return strtoull(s, e, 0);
  });
}

bool SplitOneDecimalIntToken(const char** source, const char* delim,
                             int* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return Int32(s, e, 10);
  });
}

bool SplitOneDecimalInt32Token(const char** source, const char* delim,
                               int32_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return Int32(s, e, 10);
  });
}

bool SplitOneDecimalUint32Token(const char** source, const char* delim,
                                uint32_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return Uint32(s, e, 10);
  });
}

bool SplitOneDecimalInt64Token(const char** source, const char* delim,
                               int64_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return strtoll(s, e, 10);
  });
}

bool SplitOneDecimalUint64Token(const char** source, const char* delim,
                                uint64_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return strtoull(s, e, 10);
  });
}

bool SplitOneHexUint32Token(const char** source, const char* delim,
                            uint32_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return Uint32(s, e, 16);
  });
}

// With base 16, strtoull accepts an optional 0x prefix, so "ff" reads as 255.
bool SplitOneHexUint64Token(const char** source, const char* delim,
                            uint64_t* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return strtoull(s, e, 16);
  });
}

bool SplitOneFloatToken(const char** source, const char* delim, float* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return strtof(s, e);
  });
}

bool SplitOneDoubleToken(const char** source, const char* delim,
                         double* value) {
  return SplitOneNumberToken(source, delim, value, [](const char* s, char** e) {
    return strtod(s, e);
  });
}

// SeparateNextToken writes a NUL over each delimiter and returns null once the cursor is used up,
// so a null text yields nothing. Leading, doubled or trailing delimiters produce empty tokens:
// ",x," gives "", "x", "", which omit_empty reduces to "x".
void SplitToCharPointers(char* text, const char* delimiters,
                         std::vector<char*>* out, bool omit_empty) {
  char* cursor = text;
  while (char* token = SeparateNextToken(&cursor, delimiters)) {
    if (!omit_empty || *token != '\0') out->push_back(token);
  }
}

void SplitToCharPointers(char* text, const char* delimiters,
                         std::vector<const char*>* out, bool omit_empty) {
  char* cursor = text;
  while (char* token = SeparateNextToken(&cursor, delimiters)) {
    if (!omit_empty || *token != '\0') out->push_back(token);
  }
}

const char* ReadLeadingInt32List(const char* text, std::vector<int32_t>* out) {
  return ReadLeadingList(text, out, [](const char* s, char** e) {
    return Int32(s, e, 10);
  });
}

const char* ReadLeadingInt64List(const char* text, std::vector<int64_t>* out) {
  return ReadLeadingList<int64_t>(text, out, [](const char* s, char** e) {
    return strtoll(s, e, 10);
  });
}

// Each branch writes its outputs only after every check passes, so a false return leaves from and
// to as they were.
bool ParseIntRange(const char* text, int* from, int* to) {
  // Int32 would skip leading whitespace, so a text that starts with whitespace is caught here and
  // treated like an empty one.
  if (text == nullptr || *text == '\0' || AsciiIsSpace(*text)) return true;
  char* end = nullptr;
  // A leading '-' is the range separator, not a sign; reading "-7" as one number would set from to
  // -7 instead of setting to to 7.
  if (*text == '-') {
    const char* rest = text + 1;
    if (*rest == '\0' || AsciiIsSpace(*rest)) return true;
    const int b = Int32(rest, &end, 10);
    if (end == rest || !EndsWell(end)) return false;
    *to = b;
    return true;
  }
  const int a = Int32(text, &end, 10);
  if (end == text) return false;
  if (EndsWell(end)) {
    *from = a;
    return true;
  }
  // Only '-' may follow the first number, so "3x" fails here.
  if (*end != '-') return false;
  const char* rest = end + 1;
  // An open upper end, as in "3-" or "3- 7", sets only from.
  if (*rest == '\0' || AsciiIsSpace(*rest)) {
    *from = a;
    return true;
  }
  const int b = Int32(rest, &end, 10);
  if (end == rest || !EndsWell(end)) return false;
  *from = a;
  *to = b;
  return true;
}
