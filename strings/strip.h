// Trimming, squeezing, removing and replacing bytes in place, and dropping
// prefixes and suffixes. Whitespace is the ASCII class of ascii_ctype.h.

#ifndef STRINGS_STRIP_H_
#define STRINGS_STRIP_H_

#include <string>

#include "strings/stringpiece.h"

// Drops leading and trailing whitespace; each inner run of whitespace
// keeps only its last byte ("a \t b" -> "a b", "a \tb" -> "a\tb").
void RemoveExtraWhitespace(std::string* s);
void TrimWhitespace(std::string* s);
void TrimTrailingWhitespace(std::string* s);
// Keeps the text from the first non-whitespace byte up to the next NUL.
void TrimLeadingWhitespace(std::string* s);
// Narrows the span [*p, *p + *len) to exclude whitespace at both ends.
void TrimWhitespaceSpan(const char** p, int* len);
// Remove leading (trailing) bytes that occur in set; return how many.
int TrimLeadingChars(std::string* s, StringPiece set);
int TrimTrailingChars(std::string* s, StringPiece set);
// Removes a final "\r\n" or "\n"; true when there was one.
bool ChompNewline(std::string* s);
// From start on (negative: 0), each run of c becomes one c. Returns the
// number of bytes removed.
int SqueezeRepeats(std::string* s, char c, int start);
// Drops runs of set bytes at both ends; each inner run becomes set's first
// byte. An empty set changes nothing.
void CollapseRunsOfChars(std::string* s, StringPiece set);
bool IsAllWhitespace(const char* p, int len);

// Remove bytes from a NUL-terminated string (writing the new NUL) or a
// span; return the new length.
int EraseChar(char* s, char c);
int EraseCharN(char* buf, int len, char c);
int EraseChars(char* s, const char* set);
// Returns the new size.
int EraseCharsInString(std::string* s, const std::string& set);
void EraseNulChars(std::string* s);

// Every byte that occurs in set becomes r.
void ReplaceCharsN(char* buf, int len, StringPiece set, char r);
void ReplaceChars(char* s, StringPiece set, char r);
void ReplaceCharsInString(std::string* s, StringPiece set, char r);

// Repeatedly removes the section from the first `open` byte to the next
// `close` byte, both included; an unclosed `open` and what follows stay.
void EraseDelimitedSections(char open, char close, std::string* s);
void EraseBraceSections(std::string* s);
// Removes each "<...>"; an unclosed '<' removes the rest of the text.
void EraseAngleTags(std::string* s);
std::string AngleTagsErased(const std::string& s);

// s without prefix (suffix) when it has it, else all of s.
std::string DropPrefix(StringPiece s, StringPiece prefix);
std::string DropSuffix(StringPiece s, StringPiece suffix);
// The same into *out; true when the prefix (suffix) was there.
bool DropPrefixTo(StringPiece s, StringPiece prefix, std::string* out);
bool DropSuffixTo(StringPiece s, StringPiece suffix, std::string* out);

#endif  // STRINGS_STRIP_H_
