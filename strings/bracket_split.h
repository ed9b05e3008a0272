// Splitting at a delimiter that is ignored inside bracket pairs:
// "f(a,b),c" at ',' with the pairs "()" gives "f(a,b)" and "c".
//
// bracket_pairs lists (opening, closing) bytes two at a time; an odd last
// byte pairs with itself, so "\"" makes a quote that opens and closes.
// The ...WithEscapes forms treat the byte after a backslash literally;
// backslashes stay in the pieces.

#ifndef STRINGS_BRACKET_SPLIT_H_
#define STRINGS_BRACKET_SPLIT_H_

#include <vector>

#include "strings/stringpiece.h"

// Appends the pieces of text to *result. False when a closing byte does not
// match or brackets stay open; the pieces found so far stay appended.
bool SplitOutsideBrackets(StringPiece text, char delimiter,
                          const char* bracket_pairs,
                          std::vector<StringPiece>* result);
bool SplitOutsideBracketsWithEscapes(StringPiece text, char delimiter,
                                     const char* bracket_pairs,
                                     std::vector<StringPiece>* result);

// The same in place on a C string: each splitting delimiter becomes a NUL
// and a pointer to each piece is appended to *cols. Returns null when
// balanced, else the unmatched closing byte or the terminating NUL (when
// brackets stay open).
char* SplitLineOutsideBrackets(char* line, char delimiter,
                               const char* bracket_pairs,
                               std::vector<char*>* cols);
char* SplitLineOutsideBracketsWithEscapes(char* line, char delimiter,
                                          const char* bracket_pairs,
                                          std::vector<char*>* cols);

#endif  // STRINGS_BRACKET_SPLIT_H_
