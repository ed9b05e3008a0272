/*
 * Reads and writes the one-line voice header, made of kPrefix followed by a single kind digit.
 * WriteHeader prints the prefix, the kind and CR LF. ReadHeader resets the stored kind, reads one
 * line and sets the kind only when the line is exactly the prefix plus one character. KindName and
 * KindFromChar convert a kind to a display name and from a character.
 */
#include "engine/synthesizer/voice_info.h"

#include <cstring>
#include <string>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

const char VoiceInfo::kPrefix[] = "GLOSS-WAY";

const char* VoiceInfo::KindName(int kind) {
  switch (kind) {
    case kAscii:
      return "ASCII";
    case kMemoryMapped:
      return "Memory mapped";
    case kHmm:
      return "HMM";
    case kCompressedHmm:
      return "Compressed HMM";
    default:
      return "Unknown";
  }
}

int VoiceInfo::KindFromChar(char c) {
  // For example, '2' gives 2 (kHmm), while '7' or 'a' give kUnknown (4).
  return c >= '0' && c <= '3' ? c - '0' : kUnknown;
}

void VoiceInfo::WriteHeader(FileResource* file) const {
  // kind_ is printed in decimal, so a kind of 10 or more would produce a two-digit line that
  // ReadHeader rejects.
  file->Printf("%s%d\r\n", kPrefix, kind_);
}

int VoiceInfo::ReadHeader(FileResource* file) {
  // Reset first, so every path that doesn't match the header returns and keeps kUnknown instead of
  // a kind from an earlier call.
  kind_ = kUnknown;
  const std::string line = ReadLine(file);
  const size_t prefix_size = std::strlen(kPrefix);
  // The line must be exactly one character longer than kPrefix. "GLOSS-WAY22" has the right prefix
  // but is too long, so it is logged as invalid.
  if (line.size() == prefix_size + 1 &&
      line.compare(0, prefix_size, kPrefix) == 0) {
    kind_ = KindFromChar(line.back());
    return kind_;
  }
  // An empty line at end of file means the file itself was empty, and that case is not logged. An
  // empty first line followed by more data falls through to the error.
  if (line.empty() && file->Eof()) return kind_;
  LYRRA_LOG_ERROR("Invalid voice header \"%s\" in file \"%s\"", line.c_str(),
                  file->GetName().c_str());
  return kind_;
}

}  // namespace lyrra
}  // namespace speech
