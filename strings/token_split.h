// Reading tokens and numbers one at a time from a C-string cursor, cutting
// a C string in place, and reading leading integer lists and ranges.
//
//   const char* cursor = "12,34";
//   int32_t value;
//   while (SplitOneDecimalInt32Token(&cursor, ",", &value)) ...
//
// A cursor points at the next unread byte, or is null once the text is used
// up. The number readers take a C-library conversion at the cursor that must
// end at a delimiter byte (the cursor moves past it) or at the end (the
// cursor becomes null). They store the converted value even when they
// return false.

#ifndef STRINGS_TOKEN_SPLIT_H_
#define STRINGS_TOKEN_SPLIT_H_

#include <cstdint>
#include <string>
#include <vector>

// The bytes up to the first byte of delim (the rest when there is none);
// "" for a null cursor.
std::string SplitOneStringToken(const char** source, const char* delim);

// Base 0: a "0x" prefix means hexadecimal, a leading 0 octal.
bool SplitOneIntToken(const char** source, const char* delim, int* value);
bool SplitOneInt32Token(const char** source, const char* delim,
                        int32_t* value);
bool SplitOneUint32Token(const char** source, const char* delim,
                         uint32_t* value);
bool SplitOneInt64Token(const char** source, const char* delim,
                        int64_t* value);
bool SplitOneUint64Token(const char** source, const char* delim,
                         uint64_t* value);
bool SplitOneDecimalIntToken(const char** source, const char* delim,
                             int* value);
bool SplitOneDecimalInt32Token(const char** source, const char* delim,
                               int32_t* value);
bool SplitOneDecimalUint32Token(const char** source, const char* delim,
                                uint32_t* value);
bool SplitOneDecimalInt64Token(const char** source, const char* delim,
                               int64_t* value);
bool SplitOneDecimalUint64Token(const char** source, const char* delim,
                                uint64_t* value);
bool SplitOneHexUint32Token(const char** source, const char* delim,
                            uint32_t* value);
bool SplitOneHexUint64Token(const char** source, const char* delim,
                            uint64_t* value);
bool SplitOneFloatToken(const char** source, const char* delim, float* value);
bool SplitOneDoubleToken(const char** source, const char* delim,
                         double* value);

// Cuts text in place at every byte of delimiters (each becomes a NUL) and
// appends the tokens, or only the non-empty ones with omit_empty.
void SplitToCharPointers(char* text, const char* delimiters,
                         std::vector<char*>* out, bool omit_empty);
void SplitToCharPointers(char* text, const char* delimiters,
                         std::vector<const char*>* out, bool omit_empty);

// Appends the decimal numbers at the start of text that are separated by
// whitespace; returns where reading stopped.
const char* ReadLeadingInt32List(const char* text, std::vector<int32_t>* out);
const char* ReadLeadingInt64List(const char* text, std::vector<int64_t>* out);

// "3-7" sets from and to, "3-" or "3" only from, "-7" only to; an empty
// text, or one starting with whitespace, sets nothing. Each form must end
// at the end of the text or at whitespace. False, with nothing set, for
// anything else.
bool ParseIntRange(const char* text, int* from, int* to);

#endif  // STRINGS_TOKEN_SPLIT_H_
