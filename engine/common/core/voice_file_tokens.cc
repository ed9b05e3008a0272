/*
 * Helpers for voice-file readers: a token check that logs mismatches, a file-name stem cutter, and
 * records that keep texts and characters in 4-byte units. ReadStringRecord takes one of two paths
 * by resource kind: it copies from a memory resource's data after a bounds check, or reads a
 * stream in bounded pieces. Both paths leave the position after the padding.
 */
#include "engine/common/core/voice_file_tokens.h"

#include <cstdint>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kRecordUnit = 4;

}  // namespace

bool ExpectToken(const char* expected, FileResource* resource) {
  const std::string token = ReadToken(resource);
  if (token == expected) return true;
  LYRRA_LOG_ERROR("Error in reading voice file. Expected '%s', got '%s'",
                  expected, token.c_str());
  return false;
}

std::string GetFileStem(const std::string& path, const std::string& pattern) {
  const size_t slash = path.rfind('/');
  // Only the last component counts, so a dot in a directory name is never taken as an extension.
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  if (pattern.empty()) return name;
  if (pattern == "*") {
    return ContainsChar(name, '.') ? SubstringBeforeLastChar(name, '.') : name;
  }
  if (pattern == "?") {
    return ContainsChar(name, '.') ? SubstringBeforeChar(name, '.') : name;
  }
  // When the pattern does not occur, the name comes back whole, as "voice.caf" for "xyz".
  return SubstringBefore(name, pattern);
}

int StringRecordSize(const std::string& text) {
  const uint32_t length = text.size();
  // For "abcde": 4 + 5 + 3 padding gives 12.
  return kRecordUnit + length + PaddingTo4(length);
}

bool ReadStringRecord(FileResource* resource, std::string* text) {
  uint32_t length = 0;
  if (ReadValues32(resource, &length, 1, false) != 1) return false;
  const int padding = PaddingTo4(length);
  if (resource->IsMemoryResource()) {
    // Checked before Data() is touched: the length comes from the file.
    if (length > resource->Size() - resource->Tell()) {
      LYRRA_LOG_ERROR("String record of %u bytes runs past the end of \"%s\"",
                      length, resource->GetName().c_str());
      return false;
    }
    text->assign(resource->Data(), length);
    if (!resource->Seek(1, length)) return false;
  } else {
    // Read in pieces so a corrupt length cannot make us allocate it at once.
    std::string bytes;
    char piece[4096];
    uint32_t remaining = length;
    while (remaining > 0) {
      const int64_t want = remaining < sizeof(piece) ? remaining : sizeof(piece);
      if (resource->Read(piece, 1, want) != want) {
        LYRRA_LOG_ERROR(
            "String record of %u bytes runs past the end of \"%s\"", length,
            resource->GetName().c_str());
        return false;
      }
      bytes.append(piece, want);
      remaining -= want;
    }
    // Swapped in only after every piece arrived, so a short stream leaves *text unchanged.
    text->swap(bytes);
  }
  // The padding is skipped too, so the next record starts aligned.
  return padding == 0 || resource->Seek(1, padding);
}

bool WriteStringRecord(FileResource* resource, const std::string& text) {
  const uint32_t length = text.size();
  if (resource->Write(&length, sizeof(length), 1) != 1) return false;
  // An empty text is a bare length word: zero bytes need no padding.
  if (length == 0) return true;
  if (resource->Write(text.data(), 1, length) != length) return false;
  static const char kZeros[kRecordUnit] = {0, 0, 0, 0};
  const int padding = PaddingTo4(length);
  return padding == 0 || resource->Write(kZeros, 1, padding) == padding;
}

int CharRecordSize() { return kRecordUnit; }

bool ReadCharRecord(FileResource* resource, char* c) {
  char word[kRecordUnit];
  if (resource->Read(word, 1, kRecordUnit) != kRecordUnit) return false;
  *c = word[0];
  return true;
}

bool WriteCharRecord(FileResource* resource, char c) {
  const char word[kRecordUnit] = {c, 0, 0, 0};
  return resource->Write(word, 1, kRecordUnit) == kRecordUnit;
}

std::string CharToString(char c) {
  return c == '\0' ? std::string() : std::string(1, c);
}

char CharFromString(const std::string& text) {
  return text.empty() ? '\0' : text[0];
}

}  // namespace lyrra
}  // namespace speech
