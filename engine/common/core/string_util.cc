/*
 * Implements the byte-string helpers with the C library and std::string members. All number
 * formatting goes through one private Format wrapper over vsnprintf. Parsing uses strtod, strtol
 * and strtoll, and the validators check where the conversion stopped. Case changes touch ASCII
 * letters only. The SplitString-based splitters drop empty pieces, while the numeric splitters,
 * built on SplitKeepingEmpty, keep them.
 */
#include "engine/common/core/string_util.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace speech {
namespace lyrra {
namespace {

std::string Format(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// Output goes into a 1000-byte stack buffer; vsnprintf cuts longer output to 999 bytes and
// terminates it, so the returned string is never longer than that.
std::string Format(const char* format, ...) {
  char buffer[1000];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// Only A to Z and a to z change, so the bytes of multi-byte UTF-8 characters pass through
// untouched.
char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
char AsciiToUpper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Splits at every delimiter and keeps empty pieces (a trailing delimiter
// gives a trailing empty piece).
std::vector<std::string> SplitKeepingEmpty(const std::string& text,
                                           char delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    // Example: "1,,2," gives "1", "", "2" and then the empty piece after the last comma, where
    // find fails and substr(start) is empty.
    const size_t end = text.find(delimiter, start);
    if (end == std::string::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string IntToString(int32_t value) { return Format("%d", value); }
std::string Int16ToString(int16_t value) { return Format("%d", value); }
std::string Int8ToString(int8_t value) { return Format("%d", value); }
// uint8_t promotes to int in the variadic call, so "%d" prints 0 to 255.
std::string Uint8ToString(uint8_t value) { return Format("%d", value); }
std::string Uint16ToString(uint16_t value) { return Format("%u", value); }
std::string Uint32ToString(uint32_t value) { return Format("%u", value); }
std::string Int64ToString(int64_t value) {
  return Format("%lld", static_cast<long long>(value));
}
std::string Uint64ToString(uint64_t value) {
  return Format("%llu", static_cast<unsigned long long>(value));
}
std::string DoubleToString(double value) { return Format("%f", value); }
std::string FloatToString(float value) { return Format("%f", value); }
std::string DoubleToStringWithPrecision(double value, int precision) {
  return Format("%.*f", precision, value);
}
std::string FloatToStringWithPrecision(float value, int precision) {
  return Format("%.*f", precision, value);
}
std::string FloatToScientificString(float value) {
  return Format("%e", value);
}

double StringToDouble(const std::string& text) {
  return strtod(text.c_str(), nullptr);
}

float StringToFloat(const std::string& text) {
  return static_cast<float>(StringToDouble(text));
}

int32_t StringToInt(const std::string& text) {
  // strtol returns a long, which may be wider than 32 bits; the clamp maps "99999999999" to
  // INT32_MAX and "-99999999999" to INT32_MIN.
  const long value = strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int64_t StringToLong(const std::string& text) {
  return strtoll(text.c_str(), nullptr, 10);
}

bool IsDouble(const std::string& text) {
  char* end = nullptr;
  // end marks where the conversion stopped, and the text counts as a number only if that point is
  // its terminator. So "2.5x" fails, while the empty text, where nothing is read, passes.
  strtod(text.c_str(), &end);
  return *end == '\0';
}

bool IsInt(const std::string& text) {
  // strtol reads nothing from the empty text and stops at its end.
  if (text.empty()) return false;
  char* end = nullptr;
  // errno is cleared because strtol only sets it on overflow and never resets it.
  errno = 0;
  const long value = strtol(text.c_str(), &end, 10);
  // The range test rejects values that a 64-bit long holds but int32_t cannot, for example
  // "2147483648".
  return *end == '\0' && errno != ERANGE && value >= INT32_MIN &&
         value <= INT32_MAX;
}

bool StringToBool(const std::string& text) {
  // Lowering the text first makes "TRUE" and "T" match; "1" and "yes" still do not.
  const std::string lower = StringToLower(text);
  return lower == "t" || lower == "true";
}

std::string QuoteString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string UnescapeString(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      result += text[i];
      continue;
    }
    if (i + 1 == text.size()) break;  // A trailing backslash is dropped.
    const char next = text[++i];
    // Only the two escapes QuoteString writes are collapsed; a backslash-n pair keeps its
    // backslash and stays two bytes.
    if (next != '\\' && next != '"') result += '\\';
    result += next;
  }
  return result;
}

void StripQuotes(std::string* text) {
  if (text->empty()) return;
  if (text->front() == '"') {
    text->erase(0, 1);
    // The text had more than one character and ends in a quote.
    if (!text->empty() && text->back() == '"') text->pop_back();
  } else if (text->back() == '"') {
    text->pop_back();
  }
}

void StripApostrophe(std::string* text, bool leading) {
  if (text->empty()) return;
  if (leading) {
    if (text->front() == '\'') text->erase(0, 1);
  } else if (text->back() == '\'') {
    text->pop_back();
  }
}

bool IsUnescapedQuote(const std::string& text, int index) {
  if (index < 0 || static_cast<size_t>(index) >= text.size() ||
      text[index] != '"') {
    return false;
  }
  int backslashes = 0;
  // Counts the run of backslashes just before the quote. An odd run means the last backslash
  // escapes the quote; an even run means the backslashes escape each other. For example, index 3
  // in a\\" follows two backslashes, so that quote is unescaped.
  for (int i = index - 1; i >= 0 && text[i] == '\\'; --i) ++backslashes;
  return backslashes % 2 == 0;
}

char FirstChar(const std::string& text) {
  return text.empty() ? 0 : text.front();
}

char LastChar(const std::string& text) {
  return text.empty() ? 0 : text.back();
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

bool IsNewlineChar(char c) { return c == '\r' || c == '\n'; }

bool ContainsChar(const std::string& text, char c) {
  return text.find(c) != std::string::npos;
}

bool ContainsSubstring(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool StartsWith(std::string_view text, std::string_view part) {
  // substr clamps its length to the text, so a text shorter than part gives a shorter piece that
  // cannot compare equal.
  return text.substr(0, part.size()) == part;
}

bool EndsWith(std::string_view text, std::string_view part) {
  // The size test comes first because substr with a start past the end throws std::out_of_range.
  return text.size() >= part.size() &&
         text.substr(text.size() - part.size()) == part;
}

void ReplaceAll(std::string* text, const std::string& from,
                const std::string& to) {
  // An empty from would match at the same position forever.
  if (from.empty()) return;
  size_t pos = 0;
  while ((pos = text->find(from, pos)) != std::string::npos) {
    text->replace(pos, from.size(), to);
    // Skipping past the inserted text keeps a replacement that contains from from being matched
    // again: with "a" to "aa", "aaa" becomes "aaaaaa" and the loop ends.
    pos += to.size();
  }
}

void EraseAllOf(std::string* text, char c) {
  std::string kept;
  for (char x : *text) {
    if (x != c) kept += x;
  }
  text->swap(kept);
}

std::string StringToLower(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = AsciiToLower(c);
  return result;
}

std::string StringToUpper(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = AsciiToUpper(c);
  return result;
}

std::vector<char> StringToCharVector(const std::string& text) {
  return std::vector<char>(text.begin(), text.end());
}

std::string SubstringBeforeChar(const std::string& text, char separator) {
  // find returns npos when the separator is absent, and substr(0, npos) is the whole text.
  return text.substr(0, text.find(separator));
}

std::string SubstringBeforeLastChar(const std::string& text, char separator) {
  return text.substr(0, text.rfind(separator));
}

std::string SubstringBefore(const std::string& text,
                            const std::string& separator) {
  // An empty separator is found at 0, so the result is empty.
  return text.substr(0, text.find(separator));
}

std::string SubstringBeforeLast(const std::string& text,
                                const std::string& separator) {
  if (separator.empty()) return text;
  return text.substr(0, text.rfind(separator));
}

std::string StripPathAndSuffix(const std::string& path,
                               const std::string& mode) {
  // The directory part is dropped first so that dots in directory names are never cut;
  // "dir.d/name" with "*" gives "name".
  const size_t slash = path.rfind('/');
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  if (mode.empty()) return name;
  if (mode == "*") return SubstringBeforeLastChar(name, '.');
  if (mode == "?") return SubstringBeforeChar(name, '.');
  return SubstringBefore(name, mode);
}

std::string SubstringAfterChar(const std::string& text, char separator) {
  const size_t pos = text.find(separator);
  if (pos == std::string::npos) return std::string();
  return text.substr(pos + 1);
}

std::string SubstringAfter(const std::string& text,
                           const std::string& separator) {
  const size_t pos = text.find(separator);
  if (pos == std::string::npos) return std::string();
  // An empty separator is found at 0 and skips nothing, so the whole text comes back.
  return text.substr(pos + separator.size());
}

void StripWhitespace(std::string* text) {
  // Trailing characters, including CR and LF, are removed first, so the leading loop is bounded by
  // end; an all-blank text ends with end 0 and becomes empty.
  size_t end = text->size();
  while (end > 0 && (IsBlankChar((*text)[end - 1]) ||
                     IsNewlineChar((*text)[end - 1]))) {
    --end;
  }
  size_t start = 0;
  while (start < end && IsBlankChar((*text)[start])) ++start;
  *text = text->substr(start, end - start);
}

std::vector<std::string> SplitString(const std::string& text, char delimiter) {
  return SplitStringAnyOf(text, std::string(1, delimiter));
}

std::vector<std::string> SplitStringAnyOf(const std::string& text,
                                          const std::string& delimiters) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    // A delimiter closes the current piece, and the empty piece between two delimiters is dropped,
    // so "a,,b," gives "a" and "b".
    if (ContainsChar(delimiters, c)) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::vector<std::string> SplitBraceList(const std::string& text,
                                        char delimiter) {
  std::string bare = text;
  // Example: "{a,b},{c}" becomes "a,b,c" and splits into a, b and c.
  EraseAllOf(&bare, '{');
  EraseAllOf(&bare, '}');
  return SplitString(bare, delimiter);
}

std::vector<int> SplitStringToInts(const std::string& text, char delimiter) {
  std::string stripped = text;
  StripWhitespace(&stripped);
  std::vector<int> values;
  // The early return keeps a blank text from producing a single 0 from its one empty piece.
  if (stripped.empty()) return values;
  for (const std::string& piece : SplitKeepingEmpty(stripped, delimiter)) {
    // atoi gives 0 for an empty piece and ignores trailing spaces, so "1,,2," gives 1, 0, 2, 0 and
    // " 7 ,8" gives 7, 8.
    values.push_back(atoi(piece.c_str()));
  }
  return values;
}

std::vector<float> SplitStringToFloats(const std::string& text,
                                       char delimiter) {
  std::string stripped = text;
  StripWhitespace(&stripped);
  std::vector<float> values;
  if (stripped.empty()) return values;
  for (const std::string& piece : SplitKeepingEmpty(stripped, delimiter)) {
    values.push_back(static_cast<float>(atof(piece.c_str())));
  }
  return values;
}

std::vector<std::string> ExtractQuotedStrings(const std::string& text) {
  std::vector<std::string> quoted;
  size_t open = text.find('"');
  while (open != std::string::npos) {
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) {
      // An unpaired last quote takes the rest of the text; for z "rest the piece is rest.
      quoted.push_back(text.substr(open + 1));
      break;
    }
    quoted.push_back(text.substr(open + 1, close - open - 1));
    open = text.find('"', close + 1);
  }
  return quoted;
}

std::string JoinStrings(const std::vector<std::string>& texts) {
  return JoinStringsWith(texts, " ");
}

std::string JoinStringsWith(const std::vector<std::string>& texts,
                            const std::string& separator) {
  std::string joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The separator goes only between items, so an empty list gives "" and {"", "x"} gives " x".
    if (i > 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

void SetFlagForKeys(const std::vector<std::string>& keys,
                    std::map<std::string, bool>* flags, bool flag) {
  // operator[] inserts missing keys and overwrites existing ones.
  for (const std::string& key : keys) (*flags)[key] = flag;
}

}  // namespace lyrra
}  // namespace speech
