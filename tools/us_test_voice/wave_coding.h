// The bytes of a waveform in a composite audio file's codings, made without
// the engine: 16-bit little-endian samples, mu-law bytes (G.711 at 14-bit
// scale, as the engine decodes them) or iSAC frame records (a 16-bit
// payload size, then the payload of 30 ms) from the WebRTC codec itself.

#ifndef TOOLS_US_TEST_VOICE_WAVE_CODING_H_
#define TOOLS_US_TEST_VOICE_WAVE_CODING_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {
namespace us_test_voice {

// Coding type numbers as files store them.
enum Coding {
  kPcm16 = 0,
  kPcm8 = 1,
  kUlaw8 = 2,
  kIsac18kbps = 3,
  kIsac30kbps = 8,
};

uint8_t UlawFromLinear(int16_t sample);
int16_t LinearFromUlaw(uint8_t code);

// The samples coded in `coding` (0, 2 or 3 to 8); empty for another coding
// or when the iSAC encoder fails (a message on standard error).
std::string CodeWave(int coding, const std::vector<int16_t>& samples);

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_WAVE_CODING_H_
