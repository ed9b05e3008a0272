/*
 * Turns 16-bit samples into the byte layouts of the PCM16, mu-law and iSAC codings. PCM16 writes
 * each sample low byte first, and mu-law writes one byte per sample. iSAC runs the WebRTC encoder
 * over 480-sample frames, feeding each frame as three 160-sample blocks and writing one
 * size-prefixed record per frame.
 */
#include "tools/us_test_voice/wave_coding.h"

#include <algorithm>
#include <cstdio>

#include "modules/audio_coding/codecs/isac/main/include/isac.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

constexpr int kBlockSamples = 160;  // 10 ms at 16 kHz
constexpr int kFrameSamples = 480;  // 30 ms
constexpr int kChannelIndependent = 1;

int IsacBitRate(int coding) {
  // Indexed from kIsac18kbps, so codings 3 to 8 map to 18000 through 30000 bit/s.
  static const int kRates[] = {18000, 20000, 22000, 24000, 26000, 30000};
  return kRates[coding - kIsac18kbps];
}

void AppendInt16(int16_t value, std::string* out) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::string IsacFrames(int coding, const std::vector<int16_t>& samples) {
  ISACStruct* encoder = nullptr;
  if (WebRtcIsac_Create(&encoder) < 0) {
    std::fprintf(stderr, "Cannot create an iSAC encoder\n");
    return "";
  }
  std::string out;
  bool ok = WebRtcIsac_SetEncSampRate(encoder, 16000) >= 0 &&
            WebRtcIsac_EncoderInit(encoder, kChannelIndependent) >= 0 &&
            WebRtcIsac_Control(encoder, IsacBitRate(coding), 30) >= 0;
  const size_t n = samples.size();
  uint8_t payload[600];
  // For example, 1000 samples make frames starting at 0, 480 and 960; the last frame copies 40
  // samples and then two all-zero blocks.
  for (size_t start = 0; ok && start < n; start += kFrameSamples) {
    int size = 0;
    for (size_t p = start; ok && p < start + kFrameSamples;
         p += kBlockSamples) {
      // The last frame is filled up with zeros.
      int16_t block[kBlockSamples] = {};
      if (p < n) {
        std::copy(samples.begin() + p,
                  samples.begin() + std::min(n, p + kBlockSamples), block);
      }
      size = WebRtcIsac_Encode(encoder, block, payload);
      ok = size >= 0;
    }
    // Only the size returned for a frame's third block is kept. It must be positive for the frame
    // to be written, and any error ends the whole stream.
    ok = ok && size > 0;
    if (ok) {
      AppendInt16(static_cast<int16_t>(size), &out);
      out.append(reinterpret_cast<const char*>(payload), size);
    }
  }
  WebRtcIsac_Free(encoder);
  // Any failure discards the partial output, so the caller gets an empty string.
  if (!ok) {
    std::fprintf(stderr, "The iSAC encoder failed\n");
    return "";
  }
  return out;
}

}  // namespace

uint8_t UlawFromLinear(int16_t sample) {
  int magnitude = sample;
  int mask = 0xFF;
  if (magnitude < 0) {
    magnitude = -magnitude;
    mask = 0x7F;
  }
  // Clips the magnitude at 8159, adds 33, then finds the first segment whose limit it fits under.
  // For example, 0 becomes 33, segment 0, code 0xFF; 1000 becomes 1033, segment 5, mantissa 0, and
  // code 0xAF after the sign mask.
  magnitude = std::min(magnitude, 8159) + 33;
  for (int segment = 0; segment < 8; ++segment) {
    if (magnitude <= (1 << (segment + 6)) - 1) {
      return static_cast<uint8_t>(
          ((segment << 4) | ((magnitude >> (segment + 1)) & 0x0F)) ^ mask);
    }
  }
  return static_cast<uint8_t>(0x7F ^ mask);
}

int16_t LinearFromUlaw(uint8_t code) {
  const int v = static_cast<uint8_t>(~code);
  // Inverts the code, rebuilds the magnitude from the segment and mantissa, removes the 132 offset
  // and shifts right by 2. For example, 0xAF gives 4224 - 132 = 4092 and then 1023, so 1000
  // round-trips to 1023.
  const int t = (((v & 0x0F) << 3) + 132) << ((v & 0x70) >> 4);
  const int value = (v & 0x80) ? 132 - t : t - 132;
  return static_cast<int16_t>(value >> 2);
}

std::string CodeWave(int coding, const std::vector<int16_t>& samples) {
  std::string out;
  if (coding == kPcm16) {
    for (int16_t sample : samples) AppendInt16(sample, &out);
  } else if (coding == kUlaw8) {
    for (int16_t sample : samples) {
      out.push_back(static_cast<char>(UlawFromLinear(sample)));
    }
  } else if (coding >= kIsac18kbps && coding <= kIsac30kbps) {
    out = IsacFrames(coding, samples);
  }
  return out;
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
