// VoiceInfo: the kind of a voice file, named by its first line.
//
// Every voice file begins with "GLOSS-WAY", the kind in decimal, CR and LF
// ("GLOSS-WAY2\r\n" for an HMM voice). Savers write the line with
// WriteHeader; loaders call ReadHeader on a fresh file, which leaves the
// position after the line, and decide from the kind how to read the rest.

#ifndef ENGINE_SYNTHESIZER_VOICE_INFO_H_
#define ENGINE_SYNTHESIZER_VOICE_INFO_H_

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

class VoiceInfo {
 public:
  // Voice kinds; the numbers are part of the file format.
  enum Kind {
    kAscii = 0,
    kMemoryMapped = 1,
    kHmm = 2,
    kCompressedHmm = 3,
    kUnknown = 4,
  };

  // The text every header line begins with.
  static const char kPrefix[];

  explicit VoiceInfo(int kind = kUnknown) : kind_(kind) {}

  int kind() const { return kind_; }
  // "ASCII", "Memory mapped", "HMM", "Compressed HMM" or "Unknown".
  static const char* KindName(int kind);
  // '0' to '3' give their kinds, any other character kUnknown.
  static int KindFromChar(char c);

  // Writes the header line of this kind.
  void WriteHeader(FileResource* file) const;
  // Reads the first line and returns its kind, also stored. A line that is
  // the prefix and one more character gives that character's kind (silently
  // kUnknown for one other than '0' to '3'); an empty file gives kUnknown
  // silently; anything else is logged as an invalid header and gives
  // kUnknown.
  int ReadHeader(FileResource* file);

 private:
  int kind_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_SYNTHESIZER_VOICE_INFO_H_
