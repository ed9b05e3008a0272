/*
 * Converts text into doubles, floats, integers of several widths, a 128-bit value, booleans, byte
 * sizes and numeric ranges. The ParseWhole functions require the whole NUL-terminated text to
 * convert. ParseIntegerBase runs its own digit loop over a StringPiece so it can saturate and
 * report failure, and the Leading*Or readers take whatever converts at the start or fall back to a
 * default. ParseHexUInt128 builds on ParseUInt64Base, ParseBoolWord on MemCaseCompare, and
 * ParseDoubleRange on ReadNumber, InSet and EatAChar.
 */
#include "strings/numbers.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/logging.h"
#include "base/strtoint.h"
#include "strings/ascii_ctype.h"
#include "strings/memutil.h"

namespace {

const char* SkipSpaces(const char* p) {
  while (AsciiIsSpace(*p)) ++p;
  return p;
}

template <typename T, typename Convert>
bool ParseWhole(const char* text, T* value, Convert convert) {
  char* end = nullptr;
  *value = convert(text, &end);
  // The converters leave end at text when nothing converts, which covers empty and all-space
  // input.
  if (end == text) return false;
  // Only whitespace may follow; the value has already been stored, so "1.5x" fails but leaves 1.5
  // behind.
  return *SkipSpaces(end) == '\0';
}

int DigitValue(char c) {
  if (AsciiIsDigit(c)) return c - '0';
  if (AsciiIsAlpha(c)) return AsciiToLower(c) - 'a' + 10;
  // 36 is above every allowed base, so the digit >= base test rejects this byte in any base.
  return 36;  // not a digit in any base
}

template <typename T>
bool ParseIntegerBase(StringPiece text, T* value, int base) {
  *value = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && AsciiIsSpace(*p)) ++p;
  while (p < end && AsciiIsSpace(end[-1])) --end;
  // Empty or all-space text fails, with *value left at 0.
  if (p == end) return false;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    // A lone sign fails.
    if (++p == end) return false;
  }
  // Checked before the base is settled so that both base 0 and base 16 can consume "0x"; "0x"
  // alone then leaves nothing and fails.
  const bool has_hex_prefix =
      end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (base == 0) {
    if (has_hex_prefix) {
      base = 16;
      p += 2;
      if (p == end) return false;
    } else if (*p == '0') {
      // Only the '0' is consumed: "0" then has no digits left and yields 0, while "09" stops at 9,
      // which is not octal, with value 0.
      base = 8;
      ++p;
    } else {
      base = 10;
    }
  } else if (base == 16 && has_hex_prefix) {
    p += 2;
    if (p == end) return false;
  } else if (base < 2 || base > 36) {
    // Reached only for an explicit base other than 0 or 16.
    return false;
  }
  // *value is still 0 here, so "-1" for an unsigned type fails and leaves 0.
  if (negative && !std::numeric_limits<T>::is_signed) return false;

  T result = 0;
  if (!negative) {
    const T max = std::numeric_limits<T>::max();
    for (; p < end; ++p) {
      const int digit = DigitValue(*p);
      if (digit >= base) {
        *value = result;
        return false;
      }
      // The first test catches an overflowing multiply before it happens; otherwise result is
      // multiplied in place and checked for room to add the digit. For int32 "2147483648", result
      // 214748364 equals max/10, times 10 gives 2147483640, which is greater than 2147483647-8, so
      // *value saturates.
      if (result > max / base || (result *= base) > max - digit) {
        *value = max;
        return false;
      }
      result += digit;
    }
  } else {
    const T min = std::numeric_limits<T>::min();
    for (; p < end; ++p) {
      const int digit = DigitValue(*p);
      if (digit >= base) {
        *value = result;
        return false;
      }
      // Mirrors the positive check; C++ division truncates toward zero, so min/10 for int32 is
      // -214748364.
      if (result < min / base || (result *= base) < min + digit) {
        *value = min;
        return false;
      }
      // Negative values are built by subtraction, so the minimum, e.g. -2147483648, is reachable
      // without passing through a positive value the type cannot hold.
      result -= digit;
    }
  }
  *value = result;
  return true;
}

// Leading-value readers: the converted value, or default_value when the
// conversion consumed nothing.
template <typename T, typename Convert>
T LeadingOr(const char* text, T default_value, Convert convert) {
  char* end = nullptr;
  const T value = convert(text, &end);
  return end == text ? default_value : value;
}

bool InSet(char c, const char* set) {
  // strchr finds the terminator when c is '\0', so NUL is excluded explicitly; a null set matches
  // nothing.
  return c != '\0' && set != nullptr && strchr(set, c) != nullptr;
}

// Reads a number at *p when one starts there; advances *p past it.
bool ReadNumber(const char** p, double* value) {
  // Requiring a sign, point or digit first keeps strtod from skipping whitespace or reading words
  // such as "inf" or "nan".
  if (!InSet(**p, "-+.0123456789")) return false;
  char* end = nullptr;
  const double result = strtod(*p, &end);
  if (end == *p) return false;
  *value = result;
  *p = end;
  return true;
}

}  // namespace

bool ParseWholeDouble(const char* text, double* value) {
  return ParseWhole(text, value, [](const char* s, char** e) {
    return strtod(s, e);
  });
}

bool ParseWholeDouble(const std::string& text, double* value) {
  return ParseWholeDouble(text.c_str(), value);
}

bool ParseWholeFloat(const char* text, float* value) {
  return ParseWhole(text, value, [](const char* s, char** e) {
    return strtof(s, e);
  });
}

bool ParseWholeFloat(const std::string& text, float* value) {
  return ParseWholeFloat(text.c_str(), value);
}

bool ParseInt32Base(StringPiece text, int32_t* value, int base) {
  return ParseIntegerBase(text, value, base);
}

bool ParseUInt32Base(StringPiece text, uint32_t* value, int base) {
  return ParseIntegerBase(text, value, base);
}

bool ParseInt64Base(StringPiece text, int64_t* value, int base) {
  return ParseIntegerBase(text, value, base);
}

bool ParseUInt64Base(StringPiece text, uint64_t* value, int base) {
  return ParseIntegerBase(text, value, base);
}

bool ParseHexUInt128(StringPiece text, UInt128* value) {
  *value = UInt128();
  const int length = text.size();
  // The hex-digit check rejects any sign, prefix or whitespace before the 64-bit parses run;
  // *value stays zero on every failure.
  if (length == 0 || length > 32 || !IsAllHexDigits(text.data(), length)) {
    return false;
  }
  // The last 16 digits form the low word and any digits before them the high word; e.g. "1"
  // followed by 16 zeros gives low 0 and high 1.
  const int low_digits = length < 16 ? length : 16;
  uint64_t low = 0;
  uint64_t high = 0;
  if (!ParseUInt64Base(text.substr(length - low_digits), &low, 16)) {
    return false;
  }
  if (length > low_digits &&
      !ParseUInt64Base(text.substr(0, length - low_digits), &high, 16)) {
    return false;
  }
  *value = UInt128(high, low);
  return true;
}

bool ParseBoolWord(const char* text, int len, bool* value) {
  // A null output ends the process instead of returning false.
  CHECK(value != NULL) << "NULL output boolean given.";
  const size_t length = len == -1 ? strlen(text) : static_cast<size_t>(len);
  auto matches = [&](const char* word) {
    // The length must match exactly, so "yes " does not match; len can select a prefix, e.g. "Yx"
    // with len 1 reads "Y".
    return strlen(word) == length && MemCaseCompare(text, word, length) == 0;
  };
  for (const char* word : {"true", "t", "yes", "y", "1"}) {
    if (matches(word)) {
      *value = true;
      return true;
    }
  }
  for (const char* word : {"false", "f", "no", "n", "0"}) {
    if (matches(word)) {
      *value = false;
      return true;
    }
  }
  return false;
}

int32_t LeadingInt32Or(const char* text, int32_t default_value) {
  return LeadingOr(text, default_value, [](const char* s, char** e) {
    return StringToInt32(s, e, 0);
  });
}

int32_t LeadingDecInt32Or(const char* text, int32_t default_value) {
  return LeadingOr(text, default_value, [](const char* s, char** e) {
    return StringToInt32(s, e, 10);
  });
}

uint32_t LeadingUInt32Or(const char* text, uint32_t default_value) {
  return LeadingOr(text, default_value, [](const char* s, char** e) {
    return StringToUint32(s, e, 0);
  });
}

uint32_t LeadingDecUInt32Or(const char* text, uint32_t default_value) {
  return LeadingOr(text, default_value, [](const char* s, char** e) {
    return StringToUint32(s, e, 10);
  });
}

int64_t LeadingInt64Or(const char* text, int64_t default_value) {
  return LeadingOr<int64_t>(text, default_value, [](const char* s, char** e) {
    return strtoll(s, e, 0);
  });
}

int64_t LeadingDecInt64Or(const char* text, int64_t default_value) {
  return LeadingOr<int64_t>(text, default_value, [](const char* s, char** e) {
    return strtoll(s, e, 10);
  });
}

uint64_t LeadingUInt64Or(const char* text, uint64_t default_value) {
  return LeadingOr<uint64_t>(text, default_value, [](const char* s, char** e) {
    return strtoull(s, e, 0);
  });
}

uint64_t LeadingDecUInt64Or(const char* text, uint64_t default_value) {
  return LeadingOr<uint64_t>(text, default_value, [](const char* s, char** e) {
    return strtoull(s, e, 10);
  });
}

uint64_t LeadingHexUInt64Or(const char* text, uint64_t default_value) {
  return LeadingOr<uint64_t>(text, default_value, [](const char* s, char** e) {
    return strtoull(s, e, 16);
  });
}

double LeadingDoubleOr(const char* text, double default_value) {
  // strtod sets errno only on error and never clears it, so errno is cleared first; "1e999"
  // overflows, sets ERANGE and yields default_value.
  errno = 0;
  char* end = nullptr;
  const double value = strtod(text, &end);
  if (end == text || errno != 0) return default_value;
  return value;
}

bool LeadingBoolOr(const char* text, bool default_value) {
  const char* p = SkipSpaces(text);
  char word[6];
  size_t length = 0;
  // Collects the leading run of letters and digits in lowercase; any other byte ends the word, so
  // "true." reads "true".
  for (; AsciiIsAlnum(p[length]); ++length) {
    // When a sixth byte is stored and yet another alphanumeric byte follows, the loop returns
    // early so word is never overrun.
    if (length == sizeof(word)) return default_value;
    word[length] = AsciiToLower(p[length]);
  }
  // Empty words and words of six or more bytes give default_value: "falsehood" does, while "trues"
  // has five bytes and simply fails to match.
  if (length == 0 || length >= sizeof(word)) return default_value;
  const std::string w(word, length);
  if (w == "n" || w == "0" || w == "no" || w == "false") return false;
  if (w == "y" || w == "1" || w == "yes" || w == "true") return true;
  return default_value;
}

uint64_t ParseSizeWithSuffix(const char* text) {
  char* end = nullptr;
  // Only the byte right after the digits is the suffix, so "5Mb" reads as 5 MiB; text with no
  // digits gives n 0.
  const uint64_t n = strtoull(text, &end, 10);
  const char suffix = AsciiToUpper(*end);
  switch (suffix) {
    case '\0':
      return n;
    case 'K':
      return n * (uint64_t{1} << 10);
    case 'M':
      return n * (uint64_t{1} << 20);
    case 'G':
      return n * (uint64_t{1} << 30);
    // Unsigned products wrap modulo 2^64: 2^24 T is 2^64 and returns 0.
    case 'T':
      return n * (uint64_t{1} << 40);
  }
  LOG(FATAL) << "Invalid mnemonic: `" << suffix << "';"
             << " should be one of `K', `M', `G', and `T'.";
  return 0;
}

char EatAChar(const char** text, int* len, const char* acceptable,
              bool update, bool null_ok) {
  assert(!(update && null_ok));
  // The bool comes back as char 1 or 0, so callers can only test it for nonzero.
  if (*len == 0 || **text == '\0') return null_ok;
  const char c = **text;
  if (!InSet(c, acceptable)) return 0;
  if (update) {
    ++*text;
    // -1 marks an unbounded length and is left unchanged.
    if (*len != -1) --*len;
  }
  return c;
}

bool ParseDoubleRange(const char* text, int len, const char** end,
                      double* from, double* to, bool* is_currency,
                      const DoubleRangeOptions& opts) {
  assert(len >= -1);
  // separators must be non-empty, and the strcspn test checks that none of their bytes is '+', a
  // digit, an exponent letter or '$'.
  assert(opts.separators && (*opts.separators != '\0'));
  assert(strlen(opts.separators) ==
         strcspn(opts.separators, "+0123456789eE$"));
  assert(opts.num_required_bounds <= 2);

  // Work on a NUL-terminated text; positions map back onto the caller's.
  std::string copy;
  const char* base = text;
  // A counted text is copied so that strtod and the pointer scans stop at a NUL; set_end maps
  // positions in the copy back onto text.
  if (len != -1) {
    copy.assign(text, len);
    base = copy.c_str();
  }
  auto set_end = [&](const char* p) { *end = text + (p - base); };

  if (!opts.keep_missing_bounds) {
    *from = -std::numeric_limits<double>::infinity();
    *to = std::numeric_limits<double>::infinity();
  }
  const bool track_currency = opts.dollar_allowed && is_currency != nullptr;
  if (track_currency) *is_currency = false;
  // Holds either minus infinity or the caller's kept value; it is restored when a lone "-N" turns
  // out to be an upper bound.
  const double from_start = *from;

  const char* p = base;
  // Passed to EatAChar as an unbounded length, since base is NUL-terminated.
  int no_len = -1;
  bool currency = false;
  auto eat_dollar = [&]() {
    if (opts.dollar_allowed && *p == '$') {
      ++p;
      currency = true;
      return true;
    }
    return false;
  };
  auto eat_question_mark = [&]() {
    if (opts.question_mark_unbounded && *p == '?') {
      ++p;
      return true;
    }
    return false;
  };

  if (opts.comparison_prefix_allowed && (*p == '<' || *p == '>')) {
    // '>' sets the lower bound and '<' the upper; the other bound keeps its starting value.
    double* bound = *p == '>' ? from : to;
    ++p;
    if (*p == '=') ++p;
    eat_dollar();
    if (*p == '\0') return false;
    if (!eat_question_mark() && !ReadNumber(&p, bound)) return false;
    if (currency && track_currency) *is_currency = true;
    set_end(p);
    // Does not consume the byte; the result is nonzero for an end char, or at the end of text when
    // end_of_text_ok is set.
    return EatAChar(&p, &no_len, opts.end_chars, false,
                    opts.end_of_text_ok) != 0;
  }

  const bool dollar_first = eat_dollar();
  bool leading_minus = false;
  // A leading '-' is read as a separator rather than a sign only when '-' is a separator, no '$'
  // came first and at most one bound is required.
  if (*p == '-' && InSet('-', opts.separators) && !dollar_first &&
      opts.num_required_bounds <= 1) {
    ++p;
    if (*p == '\0') return false;
    leading_minus = true;
  }
  int bounds = 0;
  bool first_present = eat_question_mark();
  bool first_number = false;
  if (!first_present) first_present = first_number = ReadNumber(&p, from);
  if (first_present) ++bounds;
  if (opts.num_required_bounds == 2 && !first_present) return false;

  if (InSet(*p, opts.separators)) {
    const char separator = *p++;
    // "3.5..7": a doubled '.' is one separator.
    if (separator == '.' && *p == '.') ++p;
    // A second bound follows, so the leading '-' was a sign after all: "-5-3" gives from -5 and to
    // 3.
    if (leading_minus && first_number) *from = -*from;
    const char* before_dollar = p;
    // A '$' before the second bound is accepted only when the first bound had one or was absent.
    const bool second_dollar = (dollar_first || !first_present) && eat_dollar();
    const bool second_present = eat_question_mark() || ReadNumber(&p, to);
    if (second_present) ++bounds;
    if (bounds < opts.num_required_bounds) return false;
    // A '$' with no bound after it is given back, and currency reverts to whether the first bound
    // had one.
    if (second_dollar && !second_present) {
      p = before_dollar;  // the '$' belongs to what follows
      currency = dollar_first;
    }
  } else {
    // "-5" alone is an upper bound: the 5 moves to *to, and *from gets from_start back.
    if (leading_minus && first_number) {
      *to = *from;
      *from = from_start;
    } else if (opts.separator_required || opts.num_required_bounds > 1 ||
               (opts.num_required_bounds == 1 && !first_present)) {
      // e.g. "7" fails here when separator_required is set or two bounds are required.
      return false;
    }
  }
  if (currency && track_currency) *is_currency = true;

  set_end(p);
  // The end of text is accepted only when end_of_text_ok is set.
  if (*p == '\0') return opts.end_of_text_ok;
  if (!InSet(*p, opts.end_chars)) return false;
  // When the end byte is '.', *end is set one byte earlier, onto the range's last byte.
  if (*p == '.') set_end(p - 1);
  return true;
}
