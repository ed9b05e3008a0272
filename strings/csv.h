// Cutting and building CSV lines. With the delimiter ',' a field may be
// quoted: it starts with '"', '""' inside it stands for '"', and the next
// lone '"' ends it.

#ifndef STRINGS_CSV_H_
#define STRINGS_CSV_H_

#include <string>
#include <vector>

// Cuts line in place and appends a pointer to each field. Whitespace around
// unquoted fields is dropped; a line ending in the delimiter has a last,
// empty field; an empty line has none.
void SplitCSVLineWithDelimiter(char* line, char delimiter,
                               std::vector<char*>* cols);
void SplitCSVLineWithComma(char* line, std::vector<char*>* cols);
// The same on a copy of line (up to its first NUL), appending strings.
void SplitCSVLineToStrings(const std::string& line, char delimiter,
                           std::vector<std::string>* cols);

// Joins the fields with the delimiter into *output, which must be empty.
// A field is quoted (quotes doubled) when it holds the delimiter or '"', or
// starts or ends with whitespace.
void BuildCSVLineWithDelimiter(const std::vector<std::string>& fields,
                               char delimiter, std::string* output);
void BuildCSVLine(const std::vector<std::string>& fields, std::string* output);
std::string CSVLineFromFields(const std::vector<std::string>& fields);

#endif  // STRINGS_CSV_H_
