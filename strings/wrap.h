// Clipping and wrapping text at whitespace.
//
// The clip position of a text longer than max_len is the last whitespace
// byte at or before the cut (max_len, or max_len - 3 to leave room for
// "..."), looking back at most 12 bytes from max_len (the whole cut when
// it is 11 bytes or less); the cut itself when there is none.

#ifndef STRINGS_WRAP_H_
#define STRINGS_WRAP_H_

#include <string>
#include <vector>

// Cuts a text longer than max_len at the clip position and, when max_len
// > 3, appends "...".
void ClipAtWhitespace(std::string* text, int max_len);

// Appends the lines of text of at most max_len bytes each; a line after the
// first begins with the whitespace at which the previous one was cut. With
// max_lines > 0 the last line allowed is clipped with "..." instead.
void WrapIntoLines(const char* text, int max_len, int max_lines,
                   std::vector<std::string>* lines);

#endif  // STRINGS_WRAP_H_
