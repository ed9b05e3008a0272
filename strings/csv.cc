/*
 * Cuts delimited lines into fields in place and builds lines from fields. The splitter handles one
 * field per loop pass: it writes a NUL where the field's text ends and appends the field's start,
 * so every pointer in *cols aims into the caller's line. SplitCSVLineToStrings splits a heap copy
 * instead. The builder quotes only the fields that need it, for any delimiter.
 */
#include "strings/csv.h"

#include <cassert>
#include <cstring>
#include <memory>

#include "base/logging.h"
#include "base/stringprintf.h"
#include "strings/ascii_ctype.h"
#include "strings/util.h"

namespace {

bool IsSpaceOtherThan(char c, char delimiter) {
  return AsciiIsSpace(c) && c != delimiter;
}

}  // namespace

void SplitCSVLineWithDelimiter(char* line, char delimiter,
                               std::vector<char*>* cols) {
  char* const end = line + strlen(line);
  char* p = line;
  while (p < end) {
    while (p < end && IsSpaceOtherThan(*p, delimiter)) ++p;
    char* field;
    char* text_end;
    // *p may be the line's NUL here when only spaces remain, as in "a, ", which then yields an
    // empty field.
    if (delimiter == ',' && *p == '"') {
      // Quoted: unescape in place, towards the start.
      field = ++p;
      // out never passes p, so unescaping in place only overwrites bytes already read: b ""c""
      // inside quotes becomes b "c".
      char* out = p;
      while (p < end) {
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            *out++ = '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        *out++ = *p++;
      }
      // Anything between the closing quote and the next comma is dropped, so a quoted q followed
      // by junk gives q.
      text_end = out;
      while (p < end && *p != ',') ++p;  // bytes after the closing quote
    } else {
      field = p;
      while (p < end && *p != delimiter) ++p;
      text_end = p;
      while (text_end > field && IsSpaceOtherThan(text_end[-1], delimiter)) {
        --text_end;
      }
    }
    const bool at_delimiter = p < end;
    *text_end = '\0';
    cols->push_back(field);
    assert(*p == '\0' || *p == delimiter);
    // A delimiter as the last byte leaves no further pass, so the empty field after it is the
    // original terminating NUL: "a," gives "a" and "".
    if (at_delimiter && p + 1 == end) cols->push_back(end);
    p += 1;
  }
}

void SplitCSVLineWithComma(char* line, std::vector<char*>* cols) {
  SplitCSVLineWithDelimiter(line, ',', cols);
}

void SplitCSVLineToStrings(const std::string& line, char delimiter,
                           std::vector<std::string>* cols) {
  std::unique_ptr<char[]> copy(CopyToNewArray(line.c_str(), line.size()));
  std::vector<char*> fields;
  SplitCSVLineWithDelimiter(copy.get(), delimiter, &fields);
  // Each char* becomes a std::string here, before copy is freed when the function returns.
  for (const char* field : fields) cols->push_back(field);
}

void BuildCSVLineWithDelimiter(const std::vector<std::string>& fields,
                               char delimiter, std::string* output) {
  CHECK(output);
  CHECK(output->empty());
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) output->push_back(delimiter);
    const std::string& field = fields[i];
    const bool quote =
        field.find(delimiter) != std::string::npos ||
        field.find('"') != std::string::npos ||
        (!field.empty() &&
         (AsciiIsSpace(field.front()) || AsciiIsSpace(field.back())));
    if (!quote) {
      output->append(field);
      continue;
    }
    // In the worst case every byte is a quote and doubles, plus two enclosing quotes and a NUL.
    // For the field q", size is 7 and the written text takes six bytes.
    const int size = static_cast<int>(2 * field.size() + 3);
    std::unique_ptr<char[]> buffer(new char[size]);
    const int escaped_size =
        CopyDoublingQuotes(field.c_str(), buffer.get() + 1, size - 2);
    CHECK_GE(escaped_size, 0) << "Buffer somehow wasn't large enough.";
    CHECK_GE(size, escaped_size + 3)
        << "Buffer should have one space at the beginning for a "
        << "double-quote, one at the end for a double-quote, and "
        << "one at the end for a closing '";
    buffer[0] = '"';
    buffer[escaped_size + 1] = '"';
    buffer[escaped_size + 2] = '\0';
    output->append(buffer.get());
  }
}

void BuildCSVLine(const std::vector<std::string>& fields, std::string* output) {
  BuildCSVLineWithDelimiter(fields, ',', output);
}

std::string CSVLineFromFields(const std::vector<std::string>& fields) {
  std::string output;
  BuildCSVLine(fields, &output);
  return output;
}
