// Small text utilities over C strings, spans, pieces and std::string:
// prefix and suffix tests, searches, tokens and lines, replacement and
// insertion, and an RFC 1123 date formatter. Byte-oriented; case-insensitive
// forms fold A-Z only.

#ifndef STRINGS_UTIL_H_
#define STRINGS_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "strings/stringpiece.h"

// s + plen when s[0, slen) starts with prefix[0, plen), else null.
const char* SkipPrefix(const char* s, int slen, const char* prefix, int plen);
const char* SkipPrefixCaseless(const char* s, int slen, const char* prefix,
                               int plen);
// The start of the suffix in s when s[0, slen) ends with it, else null.
const char* FindSuffix(const char* s, int slen, const char* suffix,
                       int sufflen);
const char* FindSuffixCaseless(const char* s, int slen, const char* suffix,
                               int sufflen);
const char* FindSuffixCaselessC(const char* s, const char* suffix);

// The first occurrence of needle wholly within h's first len bytes (and
// before h's NUL), or null; an empty needle gives h.
const char* FindWithinLength(const char* h, const char* needle, size_t len);
const char* FindCaselessWithinLength(const char* h, const char* needle,
                                     size_t len);
const char* FindCaseless(const char* h, const char* needle);
// The first place in h where needle's letters and digits follow each other,
// ignoring case and every other byte of both texts.
const char* FindAlnumCaseless(const char* h, const char* needle);
// The first `before` + c + `after` within s's first n bytes (c exactly,
// the context ignoring case); points at the start of `before`.
const char* FindCharWithContext(const char* s, const char* before, char c,
                                const char* after, size_t n);
// The first token of h equal to word, tokens being separated by runs of
// delim.
const char* FindDelimitedWord(const char* h, const char* word, char delim);
// The n-th c in s (s itself for n <= 0), or null.
const char* FindNthChar(const char* s, char c, int n);
// The n-th c in s, or the last c when n <= 0 or there are fewer.
const char* FindNthCharOrLast(const char* s, char c, int n);
// Position of the n-th c from the start (from the end), or npos.
StringPiece::size_type FindNthCharPosition(StringPiece s, char c, int n);
StringPiece::size_type FindNthCharFromEnd(StringPiece s, char c, int n);
// Occurrences of substring in text, overlapping ones included.
int CountOccurrences(StringPiece text, StringPiece substring);
bool IsAscii(const char* p, int len);

// strsep: returns *cursor, cutting it at the first byte of delims (which
// becomes a NUL; *cursor moves past it) or at its end (*cursor = null).
char* SeparateNextToken(char** cursor, const char* delims);
// The first run of non-whitespace in s, *end_ptr just after it; null when
// there is none.
const char* NextWhitespaceToken(const char* s, const char** end_ptr);
// Past a leading identifier ([A-Za-z_][A-Za-z0-9_]*), or null.
const char* SkipIdentifier(const char* s);
bool IsIdentifier(const char* s);
// The first "\r\n", "\r" or "\n" of s; the empty piece at its end if none.
StringPiece FindLineBreak(StringPiece s);
// Reads from f up to delim (not stored). False at the end of the stream or
// on an error; *line then holds what was read.
bool ReadDelimitedLine(FILE* f, std::string* line, char delim);

// Appends to *out the text of s with the first (or, with all, every
// non-overlapping) occurrence of old_sub replaced by new_sub.
void ReplaceSubstringsInto(StringPiece s, StringPiece old_sub,
                           StringPiece new_sub, bool all, std::string* out);
std::string ReplaceSubstrings(StringPiece s, StringPiece old_sub,
                              StringPiece new_sub, bool all);
// Replaces every non-overlapping sub in *s; returns how many.
int ReplaceAllSubstrings(StringPiece sub, StringPiece replacement,
                         std::string* s);
// Inserts text before each listed (ascending) position of the original *s.
void InsertAtPositions(std::string* s, const std::vector<uint32_t>& positions,
                       const char* text);
// Inserts text after every width bytes, never at the very end.
void InsertPeriodically(std::string* s, int width, const char* text);
void AppendBytes(std::string* s, const char* p, size_t n);
// The n bytes and a NUL that counts in the size.
std::string StringWithTerminator(const char* p, size_t n);
// The n bytes with the last one increased by one (mod 256).
std::string IncrementLastByte(const char* p, size_t n);
// *out becomes a short string s with start <= s < limit when one can be
// made by cutting start and increasing its last byte, else start.
void SeparatorBetween(StringPiece start, StringPiece limit, std::string* out);
// A new[] array of n + 1 bytes: s up to its NUL or n bytes, zero-filled;
// null for a null s.
char* CopyToNewArray(const char* s, size_t n);
char* CopyStringToNewArray(const char* s);
// vsnprintf into buf; the length when it fits below size, else 0.
int BoundedFormat(char* buf, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Two decimal digits of 0 <= i < 100.
void PutTwoDigits(int i, char* buf);
// "Sun, 06 Nov 1994 08:49:37 GMT" for t seconds since 1970 (0: now) into
// buf (30 bytes); "Invalid:<t>" when t cannot be shown. Returns buf.
char* FormatRfc1123Time(int64_t t, char* buf);

// Removes the elements at the ascending indices by swapping each with the
// last; the survivors' order is not kept.
void RemoveStrings(std::vector<std::string>* v, const std::vector<int>& indices);

#endif  // STRINGS_UTIL_H_
