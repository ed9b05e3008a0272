/*
 * Implements the FileResource members and free helpers that are built only on the virtual
 * primitives. Write guards WriteRaw, Printf, PutChar and PutString call WriteRaw directly, and
 * ReadToString, ReadToken and ReadLine go through Read, GetChar and GetLine, so they work for
 * every kind. ExtractToken, ExtractLine and GetDirname work on text already in memory.
 */
#include "engine/common/core/file_resource.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

// Cap used when ReadToString gets a negative max_bytes.
constexpr int64_t kReadToStringLimit = 1073741820;
// ReadToString's bytes per Read call, e.g. 10000 bytes are read as 4096, 4096 and 1808.
constexpr int64_t kReadToStringPiece = 4096;
// A longer run of token bytes comes back as several tokens.
constexpr size_t kMaxTokenLength = 8192;
constexpr int kLinePieceSize = 2048;

// GetChar gives 0..255, so bytes 128 and above count as token bytes.
bool IsTokenSeparator(int c) { return c <= 32 || c == 127; }

}  // namespace

int64_t FileResource::Write(const void* data, int64_t element_size,
                            int64_t count) {
  if (!writable_) {
    LYRRA_LOG_ERROR("Attempt to write to a read only resource %s",
                    name_.c_str());
    return 0;
  }
  // A non-writable memory resource is refused by the check above and logs as read only.
  if (IsMemoryResource()) {
    LYRRA_LOG_ERROR("Attempt to write to a memory file resource");
    return 0;
  }
  if (data == nullptr) {
    LYRRA_LOG_ERROR("Data pointer is NULL on write to \"%s\"", name_.c_str());
    return 0;
  }
  // Zero sizes return before WriteRaw and log nothing.
  if (count == 0 || element_size == 0) return 0;
  return WriteRaw(data, element_size, count);
}

int64_t FileResource::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  // A va_list can be walked only once, so the measuring pass uses a copy and args stays fresh for
  // the real pass.
  va_copy(measure, args);
  const int length = vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) {
    va_end(args);
    return 0;
  }
  // One more byte for the terminator vsnprintf always writes.
  std::vector<char> text(static_cast<size_t>(length) + 1);
  vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  // Passes length bytes, so the terminator is never written.
  return WriteRaw(text.data(), 1, length);
}

int FileResource::PutChar(int c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  // Returns c unchanged, not the byte: PutChar(0x141) writes 'A' and returns 0x141.
  return WriteRaw(&byte, 1, 1) == 1 ? c : -1;
}

int FileResource::PutString(const char* text) {
  const int64_t length = strlen(text);
  return WriteRaw(text, 1, length) == length ? 1 : -1;
}

int64_t FileResource::ReadToString(std::string* out, int64_t max_bytes) {
  if (out == nullptr) return -1;
  out->clear();
  if (max_bytes == 0) return 0;
  const int64_t limit = max_bytes < 0 ? kReadToStringLimit : max_bytes;
  // The contents are always read from the first byte, whatever the current position.
  if (Tell() != 0) Rewind();
  int64_t remaining = std::min(Size(), limit);
  if (remaining <= 0) return 0;
  const int64_t piece = std::min(remaining, kReadToStringPiece);
  out->reserve(remaining);
  std::vector<char> buffer(piece);
  while (remaining > 0) {
    const int64_t read = Read(buffer.data(), 1, std::min(remaining, piece));
    // A short end stops the loop; the result is what was appended, which can be fewer than Size().
    if (read == 0) break;
    if (read < 0) return -1;
    out->append(buffer.data(), read);
    remaining -= read;
  }
  return out->size();
}

std::string ReadToken(FileResource* resource) {
  std::string token;
  while (true) {
    const int c = resource->GetChar();
    if (c == -1) break;
    // Leading separators are skipped. The separator that ends a token is consumed by the GetChar
    // above.
    if (IsTokenSeparator(c)) {
      if (!token.empty()) break;
    } else {
      token += static_cast<char>(c);
      // Stops without reading the next byte, so 9000 'x' bytes come back as 8192, then 808.
      if (token.size() == kMaxTokenLength) break;
    }
    if (resource->Eof()) break;
  }
  return token;
}

std::string ReadLine(FileResource* resource) {
  std::string line;
  char buffer[kLinePieceSize];
  while (resource->GetLine(buffer, sizeof(buffer)) != nullptr) {
    const size_t length = strlen(buffer);
    line.append(buffer, length);
    // GetLine fills at most 2047 bytes. A full piece without a trailing newline means the line
    // goes on. A 3000-byte line is read as 2047 + 954 bytes, and 2046 bytes plus '\n' fill the
    // buffer exactly yet end the line.
    const bool filled = length == sizeof(buffer) - 1;
    if (!filled || buffer[length - 1] == '\n') break;
  }
  // Also removes the newline, and any CR before it, that GetLine kept.
  StripWhitespace(&line);
  return line;
}

bool ExtractToken(const char* text, std::string* token, int* consumed) {
  token->clear();
  *consumed = 0;
  int start = 0;
  while (text[start] == ' ' || text[start] == '\t' || text[start] == '\n') {
    ++start;
  }
  // Only whitespace: returns true with an empty token and consumed 0.
  if (text[start] == '\0') return true;
  int end = start;
  while (text[end] != '\0' && text[end] != ' ' && text[end] != '\t' &&
         text[end] != '\n') {
    ++end;
  }
  int token_end = end;
  // The token is non-empty here, so token_end - 1 >= start. For "  ab\r cd": start 2, end 5, token
  // "ab", consumed 5.
  if (text[token_end - 1] == '\r') --token_end;
  token->assign(text + start, token_end - start);
  *consumed = end;
  // True only when the terminator follows the token directly; "\tq\n" gives "q", consumed 2 and
  // false.
  return text[end] == '\0';
}

bool ExtractLine(const char* text, std::string* line, int* consumed) {
  line->clear();
  *consumed = 0;
  const char* newline = strchr(text, '\n');
  // Text without a newline, e.g. "cd", is left untaken and returns true.
  if (newline == nullptr) return true;
  int length = newline - text;
  *consumed = length + 1;
  // For "ab\r\ncd": the newline is at 3, consumed becomes 4, and the CR is dropped to give "ab".
  if (length > 0 && text[length - 1] == '\r') --length;
  line->assign(text, length);
  return false;
}

std::string GetDirname(const std::string& path) {
  // Keeps the trailing slash: "a/b/c" gives "a/b/".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  return path.substr(0, slash + 1);
}

}  // namespace lyrra
}  // namespace speech
