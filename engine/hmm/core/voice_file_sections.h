// Tagged sections of an HMM voice file.
//
// A section NAME is "<NAME>" ... "</NAME>". Tags and short texts are written
// as padded lines: P blanks, the text, a line feed, with P = 3..6 chosen so
// that the line is a multiple of 4 bytes long; a binary payload written
// after such a line starts on a 4-byte boundary, and its writer pads it to a
// multiple of 4 with zero bytes. A text section is P blanks, then
// "<NAME>\n" text "\n</NAME>", then a line feed, padded the same way as a
// whole. Numbers are in the C locale: "%u" and "%.3f".

#ifndef ENGINE_HMM_CORE_VOICE_FILE_SECTIONS_H_
#define ENGINE_HMM_CORE_VOICE_FILE_SECTIONS_H_

#include <cstdint>
#include <string>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {
namespace hmm {

std::string MakeOpeningTag(const std::string& name);
std::string MakeClosingTag(const std::string& name);

// The padded form of one line, line feed included.
std::string PaddedLine(const std::string& line);
// The padded form of a text section, final line feed included.
std::string TextSection(const std::string& name, const std::string& text);

// The writers report no failure: they always return true.
bool WritePaddedLine(FileResource* resource, const std::string& line);
bool WriteTextSection(FileResource* resource, const std::string& name,
                      const std::string& text);
bool WriteUintSection(FileResource* resource, const std::string& name,
                      uint32_t value);
bool WriteFloatSection(FileResource* resource, const std::string& name,
                       float value);

// Reads a text section: its lines between the tags, each stripped of
// surrounding whitespace, joined by line feeds (empty lines before the first
// text are dropped). Logs "Opening tag "NAME" not found" or "Closing tag
// "NAME" not found" and returns false when a tag is missing.
bool ReadTextSection(FileResource* resource, const std::string& name,
                     std::string* text);
// ReadTextSection, then strtol rules saturating at the int32 range (a text
// without digits gives 0).
bool ReadIntSection(FileResource* resource, const std::string& name,
                    int32_t* value);
// ReadTextSection, then strtod rules narrowed to float.
bool ReadFloatSection(FileResource* resource, const std::string& name,
                      float* value);

// Skips the padding behind a payload of n bytes: 4 - n % 4 bytes unless n is
// a multiple of 4. Returns true.
bool AlignResourceTo4(FileResource* resource, int64_t n);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_VOICE_FILE_SECTIONS_H_
