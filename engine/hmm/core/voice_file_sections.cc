/*
 * Builds and parses the tagged, 4-byte-padded sections of an HMM voice file. PaddedLine and
 * TextSection build the padded strings, the Write functions print them, and the Read functions
 * take the opening tag as a token, then collect lines until the closing tag. The int and float
 * readers convert the collected text, and AlignResourceTo4 skips the padding behind a binary
 * payload.
 */
#include "engine/hmm/core/voice_file_sections.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Blanks in front of `length` bytes plus a line feed so that the whole is a
// multiple of 4 long: at least 3.
std::string Padding(size_t length) {
  // Length 4 gives 3 blanks (8 bytes with the line feed), 5 gives 6 (12 bytes), 7 gives 4 (12
  // bytes).
  return std::string(3 + (4 - length % 4) % 4, ' ');
}

}  // namespace

std::string MakeOpeningTag(const std::string& name) {
  return "<" + name + ">";
}

std::string MakeClosingTag(const std::string& name) {
  return MakeOpeningTag("/" + name);
}

std::string PaddedLine(const std::string& line) {
  return Padding(line.size()) + line + "\n";
}

std::string TextSection(const std::string& name, const std::string& text) {
  const std::string block =
      MakeOpeningTag(name) + "\n" + text + "\n" + MakeClosingTag(name);
  // Padding covers the whole block, tags included: "COMPRESSION" with "0" is 30 bytes, so it gets
  // 5 blanks, and 5 + 30 + 1 = 36.
  return Padding(block.size()) + block + "\n";
}

bool WritePaddedLine(FileResource* resource, const std::string& line) {
  // Passing the text through "%s" prints any '%' in it literally.
  resource->Printf("%s", PaddedLine(line).c_str());
  return true;
}

bool WriteTextSection(FileResource* resource, const std::string& name,
                      const std::string& text) {
  resource->Printf("%s", TextSection(name, text).c_str());
  return true;
}

bool WriteUintSection(FileResource* resource, const std::string& name,
                      uint32_t value) {
  return WriteTextSection(resource, name, std::to_string(value));
}

bool WriteFloatSection(FileResource* resource, const std::string& name,
                       float value) {
  char text[64];
  // Three decimals: 0.4225f is written as "0.423".
  snprintf(text, sizeof(text), "%.*f", 3, value);
  return WriteTextSection(resource, name, text);
}

bool ReadTextSection(FileResource* resource, const std::string& name,
                     std::string* text) {
  // The tag must be a whole token, so "<A>x" fails. Anything after the tag on its line is read as
  // the first text line.
  if (ReadToken(resource) != MakeOpeningTag(name)) {
    LYRRA_LOG_ERROR("Opening tag \"%s\" not found", name.c_str());
    return false;
  }
  text->clear();
  const std::string closing = MakeClosingTag(name);
  while (true) {
    const std::string line = ReadLine(resource);
    // The closing tag is checked before Eof, so a closing tag on the last line without a line feed
    // still succeeds; any other line that reaches the end is dropped.
    if (line == closing) return true;
    if (resource->Eof()) break;
    // The separator is added only once text is non-empty, so leading empty lines vanish while
    // inner ones stay.
    if (!text->empty()) *text += "\n";
    *text += line;
  }
  LYRRA_LOG_ERROR("Closing tag \"%s\" not found", name.c_str());
  return false;
}

bool ReadIntSection(FileResource* resource, const std::string& name,
                    int32_t* value) {
  std::string text;
  if (!ReadTextSection(resource, name, &text)) return false;
  *value = StringToInt(text);
  return true;
}

bool ReadFloatSection(FileResource* resource, const std::string& name,
                      float* value) {
  std::string text;
  if (!ReadTextSection(resource, name, &text)) return false;
  *value = StringToFloat(text);
  return true;
}

bool AlignResourceTo4(FileResource* resource, int64_t n) {
  // The seek moves from the current position, and only n decides how far: from position 5 with n =
  // 5 it skips 3 bytes and lands on 8.
  if (n % 4 != 0) resource->Seek(1, 4 - n % 4);
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
