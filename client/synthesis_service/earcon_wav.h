// The RIFF/WAVE files earcons are loaded from: 16-bit PCM, mono or stereo.

#ifndef CLIENT_SYNTHESIS_SERVICE_EARCON_WAV_H_
#define CLIENT_SYNTHESIS_SERVICE_EARCON_WAV_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace speech_client_synthesis_service {

struct EarconWav {
  int channels = 0;
  int sample_rate = 0;
  // Interleaved, frames x channels.
  std::vector<int16_t> samples;
  int frames() const {
    return static_cast<int>(samples.size() / channels);
  }
};

// Parses a whole file's bytes. On failure logs one error ("File too short
// to be a WAV file.", "File is not WAV format." or "Error reading WAV
// file") and returns false.
bool ParseEarconWav(const uint8_t* data, size_t size, EarconWav* wav);

// Fills a canonical 44-byte header for 16-bit PCM of `frames` frames.
void WriteWavHeader(uint8_t header[44], int channels, int sample_rate,
                    int frames);

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_EARCON_WAV_H_
