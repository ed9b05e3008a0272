// Small helpers for readers of voice data: checking the next token of a
// tagged text file, taking the stem of a file name, and records that store
// texts and characters in 4-byte units.
//
// Text record: the length n (uint32, little-endian), the n bytes, then zero
// bytes up to the next multiple of 4. Character record: one 4-byte word
// whose lowest byte is the character, the others zero.

#ifndef ENGINE_COMMON_CORE_VOICE_FILE_TOKENS_H_
#define ENGINE_COMMON_CORE_VOICE_FILE_TOKENS_H_

#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

// Reads the next token; true when it is `expected`, else logs an error
// naming both and returns false. The token is consumed either way.
bool ExpectToken(const char* expected, FileResource* resource);

// The file name of `path` (the part after its last '/') cut by `pattern`:
// "*" drops the last extension, "?" every extension, any other text cuts
// at its first occurrence, and an empty pattern keeps the name whole.
std::string GetFileStem(const std::string& path, const std::string& pattern);

// Bytes of the text's record: 4 + its length, rounded up to a multiple of 4.
int StringRecordSize(const std::string& text);
// False, with an error logged when the record runs past the end of the
// data.
bool ReadStringRecord(FileResource* resource, std::string* text);
// False on the first short write, leaving what was already written.
bool WriteStringRecord(FileResource* resource, const std::string& text);

// The size of a character record: 4.
int CharRecordSize();
bool ReadCharRecord(FileResource* resource, char* c);
bool WriteCharRecord(FileResource* resource, char c);
// The one-character text of `c`; empty for NUL.
std::string CharToString(char c);
// The first byte of `text`; NUL for the empty text.
char CharFromString(const std::string& text);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_VOICE_FILE_TOKENS_H_
