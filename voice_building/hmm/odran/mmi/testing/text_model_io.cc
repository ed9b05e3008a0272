/*
 * Reads and writes the model-set format as plain text over a FileResource. TextReader takes
 * characters one at a time through Next, which counts newlines for Where, and ReadWord cuts them
 * into words that the token and number readers parse. TextWriter sends each item through Put,
 * which puts one blank before it unless EndLine has just begun a line. RecordingWriter keeps each
 * call as a string instead of writing it, and TokenText gives both writers the same token form.
 */
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "voice_building/hmm/odran/mmi/mmf_keywords.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

// strchr also finds the terminating NUL, so without the zero check a 0 byte would count as a
// delimiter.
bool IsDelimiter(int c, const char* delimiters) {
  return c != 0 && std::strchr(delimiters, c) != nullptr;
}

}  // namespace

// Every newline read bumps line_, including newlines inside quoted names and bytes taken by
// ReadBinaryShort.
int TextReader::Next() {
  const int c = source()->GetChar();
  if (c == '\n') ++line_;
  return c;
}

bool TextReader::ReadWord(std::string* word, const char* delimiters) {
  int c = Next();
  while (c >= 0 && IsDelimiter(c, delimiters)) c = Next();
  if (c < 0) return false;
  word->clear();
  // Only a quote that starts a word opens a name, and the character after the closing quote is
  // left unread.
  if (c == '"') {
    // A quoted name runs to the closing quote, delimiters included.
    for (c = Next(); c >= 0 && c != '"'; c = Next()) word->push_back(c);
    if (c < 0) return false;
    return true;
  }
  // The delimiter that ends the word is consumed with it, so binary data
  // may follow a keyword at once.
  while (c >= 0 && !IsDelimiter(c, delimiters)) {
    word->push_back(static_cast<char>(c));
    c = Next();
  }
  // The end of input also ends a word, so a last word with nothing after it, such as a trailing
  // "<EOF>", is still returned.
  return true;
}

bool TextReader::ReadToken(Token* out, const char* delimiters) {
  std::string word;
  if (!ReadWord(&word, delimiters)) return false;
  // The word must be exactly two characters: "~u" is a macro of 'u', while "~" or "~uv" is looked
  // up as a keyword.
  if (word.size() == 2 && word[0] == '~') {
    *out = Token(kMacro, word[1]);
  } else {
    *out = Token(Keywords().KindOf(word));
  }
  return true;
}

bool TextReader::ReadString(std::string* out, const char* delimiters) {
  return ReadWord(out, delimiters);
}

bool TextReader::ReadInt(int32_t* out) {
  std::string word;
  if (!ReadWord(&word, kDelimiters)) return false;
  char* end;
  // strtol sets errno on overflow but never clears it.
  errno = 0;
  const long value = std::strtol(word.c_str(), &end, 10);
  // The end check rejects trailing text such as "12x".
  if (*end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
    return false;
  }
  *out = static_cast<int32_t>(value);
  return true;
}

bool TextReader::ReadShort(int16_t* out) {
  int32_t value;
  // The cast keeps the low 16 bits, so 65535 becomes -1.
  if (!ReadInt(&value) || value < -32768 || value > 65535) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

// Takes the next two raw bytes, low byte first, with no delimiter skipping: 0x34 then 0x12 give
// 0x1234.
bool TextReader::ReadBinaryShort(int16_t* out) {
  const int lo = Next();
  const int hi = lo < 0 ? -1 : Next();
  if (hi < 0) return false;
  *out = static_cast<int16_t>(lo | (hi << 8));
  return true;
}

bool TextReader::ReadFloat(float* out) {
  double value;
  if (!ReadDouble(&value)) return false;
  *out = static_cast<float>(value);
  return true;
}

bool TextReader::ReadDouble(double* out) {
  std::string word;
  if (!ReadWord(&word, kDelimiters)) return false;
  char* end;
  const double value = std::strtod(word.c_str(), &end);
  // For an empty word strtod leaves end at the '\0', so only the empty check rejects it.
  if (word.empty() || *end != '\0') return false;
  *out = value;
  return true;
}

std::string TextReader::Where() { return "line " + std::to_string(line_); }

std::string TokenText(const Token& token) {
  if (token.IsMacro()) return std::string("~") + token.macro_letter;
  return "<" + Keywords().NameOf(token.kind) + ">";
}

bool TextWriter::Put(const std::string& item) {
  const std::string text = line_start_ ? item : " " + item;
  line_start_ = false;
  // Write counts items of size 1, so any short write fails the call.
  return output()->Write(text.data(), 1, text.size()) ==
         static_cast<int64_t>(text.size());
}

bool TextWriter::WriteToken(const Token& token) {
  return Put(TokenText(token));
}

bool TextWriter::WriteString(const std::string& text) { return Put(text); }

bool TextWriter::WriteInt(int32_t value) { return Put(std::to_string(value)); }

bool TextWriter::WriteShort(int16_t value) {
  return Put(std::to_string(value));
}

bool TextWriter::WriteFloat(float value) {
  char buffer[32];
  // Nine significant digits read back to the same float: -3e-7 prints as -3.00000011e-07.
  std::snprintf(buffer, sizeof(buffer), "%.9g", value);
  return Put(buffer);
}

bool TextWriter::EndLine() {
  line_start_ = true;
  return output()->Write("\n", 1, 1) == 1;
}

bool RecordingWriter::Record(const std::string& call) {
  // A negative limit never fails. With fail_after 2, the first two calls are kept and each later
  // one returns false without being recorded.
  if (fail_after_ >= 0 && static_cast<int>(calls_.size()) >= fail_after_) {
    return false;
  }
  calls_.push_back(call);
  return true;
}

bool RecordingWriter::WriteToken(const Token& token) {
  return Record(TokenText(token));
}

bool RecordingWriter::WriteString(const std::string& text) {
  return Record(text);
}

bool RecordingWriter::WriteInt(int32_t value) {
  return Record("int " + std::to_string(value));
}

bool RecordingWriter::WriteShort(int16_t value) {
  return Record("short " + std::to_string(value));
}

bool RecordingWriter::WriteFloat(float value) {
  char buffer[48];
  std::snprintf(buffer, sizeof(buffer), "float %.9g", value);
  return Record(buffer);
}

bool RecordingWriter::EndLine() { return Record("EOL"); }

std::string RecordingWriter::Text() const {
  std::string text;
  for (const std::string& call : calls_) {
    if (call == "EOL") {
      text += "\n";
    } else {
      // Blanks go between items but not at the start or after a newline, so "<MEAN>", "int 2" and
      // "EOL" give "<MEAN> int 2\n".
      if (!text.empty() && text.back() != '\n') text += " ";
      text += call;
    }
  }
  return text;
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
