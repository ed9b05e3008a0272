// Audio coding types: the coding of an audio file or coded stream, as stored
// (a 32-bit signed number) in the files that carry one.

#ifndef LIBS_IO_CODING_TYPE_H_
#define LIBS_IO_CODING_TYPE_H_

#include <string>

namespace speech {
namespace lyrra {

enum CodingType {
  PCM16 = 0,  // RIFF/WAVE, 16-bit linear samples
  PCM8 = 1,   // RIFF/WAVE, 8-bit linear: a known type, never read or written
  ULAW8 = 2,  // RIFF/WAVE, 8-bit mu-law
  ISAC_18kbps = 3,
  ISAC_20kbps = 4,
  ISAC_22kbps = 5,
  ISAC_24kbps = 6,
  ISAC_26kbps = 7,
  ISAC_30kbps = 8,  // there is no 28 kbit/s type
};

// True for the types of the RIFF/WAVE family (0 to 2) and of the iSAC family
// (3 to 8).
inline bool IsRiffCodingType(int type) { return type >= PCM16 && type <= ULAW8; }
inline bool IsIsacCodingType(int type) {
  return type >= ISAC_18kbps && type <= ISAC_30kbps;
}

// The type's name ("PCM16", "ISAC_24kbps", ...); "UNKNOWN" outside 0 to 8.
std::string CodingTypeToString(int type);

// The type named exactly (case-sensitive) by `name`; 0 (PCM16) for every
// other text, "UNKNOWN" included.
int CodingTypeFromString(const std::string& name);

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_IO_CODING_TYPE_H_
