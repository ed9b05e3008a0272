// Parsing numbers and truth values from text. The parsers report bad text
// through their result (or a default) and never log; integer parsers
// saturate on overflow. Whitespace is the ASCII class of ascii_ctype.h.

#ifndef STRINGS_NUMBERS_H_
#define STRINGS_NUMBERS_H_

#include <cstdint>
#include <string>

#include "base/int128.h"
#include "strings/stringpiece.h"

// The whole text must be a number with optional whitespace around it. The
// converted value is stored even when the result is false ("1.5x").
bool ParseWholeDouble(const char* text, double* value);
bool ParseWholeDouble(const std::string& text, double* value);
bool ParseWholeFloat(const char* text, float* value);
bool ParseWholeFloat(const std::string& text, float* value);

// Integers in base 2 to 36, or base 0 (a "0x" prefix means 16, a leading
// '0' means 8, else 10); base 16 accepts a "0x" prefix. Surrounding
// whitespace and a sign are allowed ('-' only for the signed types).
// Overflow stores the type's limit and returns false; an invalid digit
// stores the value read before it and returns false.
bool ParseInt32Base(StringPiece text, int32_t* value, int base);
bool ParseUInt32Base(StringPiece text, uint32_t* value, int base);
bool ParseInt64Base(StringPiece text, int64_t* value, int base);
bool ParseUInt64Base(StringPiece text, uint64_t* value, int base);

// 1 to 32 hexadecimal digits, no prefix or whitespace.
bool ParseHexUInt128(StringPiece text, UInt128* value);

// "true", "t", "yes", "y", "1" and "false", "f", "no", "n", "0" in any
// case; the whole text must match (len -1: up to the NUL). *value is
// unchanged when nothing matches.
bool ParseBoolWord(const char* text, int len, bool* value);

// The value at the start of text (trailing text ignored; overflow gives
// the C library's saturated value), or default_value when nothing converts.
int32_t LeadingInt32Or(const char* text, int32_t default_value);
int32_t LeadingDecInt32Or(const char* text, int32_t default_value);
uint32_t LeadingUInt32Or(const char* text, uint32_t default_value);
uint32_t LeadingDecUInt32Or(const char* text, uint32_t default_value);
int64_t LeadingInt64Or(const char* text, int64_t default_value);
int64_t LeadingDecInt64Or(const char* text, int64_t default_value);
uint64_t LeadingUInt64Or(const char* text, uint64_t default_value);
uint64_t LeadingDecUInt64Or(const char* text, uint64_t default_value);
uint64_t LeadingHexUInt64Or(const char* text, uint64_t default_value);
// Also default_value when the conversion sets errno (overflow).
double LeadingDoubleOr(const char* text, double default_value);
// A leading word, after whitespace, of up to five letters or digits:
// "y", "1", "yes", "true" or "n", "0", "no", "false" in any case.
bool LeadingBoolOr(const char* text, bool default_value);

// A decimal count with an optional K, M, G or T suffix (any case, powers
// of 1024). Any other suffix ends the process.
uint64_t ParseSizeWithSuffix(const char* text);

// Consumes one byte of acceptable at *text. At the end of the text
// (*len == 0 or a NUL) returns null_ok; on an acceptable byte returns it
// and, with update, advances *text (and lowers *len unless it is -1);
// otherwise returns 0. update and null_ok must not both be set.
char EatAChar(const char** text, int* len, const char* acceptable,
              bool update, bool null_ok);

struct DoubleRangeOptions {
  // Bytes that may separate the bounds; not empty, and none of
  // "+0123456789eE$".
  const char* separators;
  // A single bound without a separator is rejected.
  bool separator_required;
  // Bytes that may follow the range.
  const char* end_chars;
  // The range may also end at the end of the text.
  bool end_of_text_ok;
  // '?' stands for a missing bound.
  bool question_mark_unbounded;
  // How many bounds (0 to 2) must be present; '?' counts as present.
  int num_required_bounds;
  // When false, *from and *to start at minus and plus infinity.
  bool keep_missing_bounds;
  // '$' may precede the numbers; *is_currency tells whether one did.
  bool dollar_allowed;
  // A leading '<' or '>' (optionally followed by '=') gives one bound.
  bool comparison_prefix_allowed;
};

// Parses a numeric range such as "10-20", "<5" or "$3..$7" at the start of
// text (len -1: up to the NUL). On success *end points after the range.
bool ParseDoubleRange(const char* text, int len, const char** end,
                      double* from, double* to, bool* is_currency,
                      const DoubleRangeOptions& options);

// The piece of a C string; a null pointer gives the empty piece.
inline StringPiece CStringPiece(const char* text) { return StringPiece(text); }

#endif  // STRINGS_NUMBERS_H_
