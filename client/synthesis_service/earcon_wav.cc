/*
 * Reads and writes the little-endian RIFF/WAVE layout of 16-bit PCM earcons. ParseEarconWav checks
 * the size and the RIFF and WAVE tags, then ReadChunks walks the chunks from byte 12. It takes the
 * format from "fmt ", appends samples from each "data" chunk that follows it and skips any other
 * chunk. On failure the output is reset to an empty EarconWav. WriteWavHeader writes a 44-byte
 * header that passes these checks.
 */
#include "client/synthesis_service/earcon_wav.h"

#include <cstring>

#include "client/synthesis_service/service_log.h"

namespace speech_client_synthesis_service {
namespace {

uint32_t Get32(const uint8_t* p) {
  // The top byte is widened to unsigned before shifting by 24, so it cannot land in an int's sign
  // bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Reads the chunks after the RIFF header; false on any format fault.
bool ReadChunks(const uint8_t* data, size_t size, EarconWav* wav) {
  size_t pos = 12;
  bool have_format = false;
  // At least an 8-byte chunk header must remain. pos never passes size, because each chunk's
  // length is checked against the bytes left after its header.
  while (size - pos > 7) {
    const uint8_t* chunk = data + pos;
    const uint64_t length = Get32(chunk + 4);
    if (length > size - pos - 8) return false;
    const uint8_t* content = chunk + 8;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      // 16 bytes is the smallest fmt content holding every field read below, and 1024 bounds it
      // from above.
      if (length < 16 || length > 1024) return false;
      const int format = Get16(content);
      const int channels = Get16(content + 2);
      const uint32_t rate = Get32(content + 4);
      const uint64_t byte_rate = Get32(content + 8);
      const int block_align = Get16(content + 12);
      const int bits = Get16(content + 14);
      // Only PCM format 1, one or two channels and 16 bits are accepted, and the byte rate and
      // block alignment must agree. For 16000 Hz mono that means byte rate 32000 and block align
      // 2, computed in 64 bits.
      if (format != 1 || (channels != 1 && channels != 2) ||
          byte_rate != static_cast<uint64_t>(rate) * 16 * channels / 8 ||
          block_align != channels * 2 || bits != 16 || rate > 0x7fffffff) {
        return false;
      }
      wav->channels = channels;
      wav->sample_rate = static_cast<int>(rate);
      have_format = true;
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return false;
      // A trailing partial frame is dropped: 10 bytes of stereo give 2 frames, which is 4 samples.
      const size_t frames = length / (wav->channels * 2);
      const size_t count = frames * wav->channels;
      // Keeps the total sample count within int, the type frames() returns.
      if (wav->samples.size() + count > 0x7fffffff) return false;
      for (size_t i = 0; i < count; ++i) {
        // The unsigned 16-bit value, converted to int16_t, comes back as the signed sample.
        wav->samples.push_back(static_cast<int16_t>(Get16(content + 2 * i)));
      }
    }
    pos += 8 + length;
  }
  // A file needs a format and at least one whole frame. Rate 0, or data shorter than a frame,
  // fails here.
  return wav->channels != 0 && wav->sample_rate != 0 && wav->frames() > 0;
}

}  // namespace

bool ParseEarconWav(const uint8_t* data, size_t size, EarconWav* wav) {
  *wav = EarconWav();
  if (size < 40) {
    SERVICE_LOG(ERROR) << "File too short to be a WAV file.";
    return false;
  }
  if (memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) {
    SERVICE_LOG(ERROR) << "File is not WAV format.";
    return false;
  }
  if (!ReadChunks(data, size, wav)) {
    SERVICE_LOG(ERROR) << "Error reading WAV file";
    *wav = EarconWav();
    return false;
  }
  return true;
}

void WriteWavHeader(uint8_t header[44], int channels, int sample_rate,
                    int frames) {
  const uint32_t data_size = static_cast<uint32_t>(frames) * channels * 2;
  memcpy(header, "RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for fmt, 8 for the data
  // header, plus the data.
  Put32(header + 4, 36 + data_size);
  memcpy(header + 8, "WAVE", 4);
  memcpy(header + 12, "fmt ", 4);
  Put32(header + 16, 16);
  Put16(header + 20, 1);
  Put16(header + 22, static_cast<uint16_t>(channels));
  Put32(header + 24, static_cast<uint32_t>(sample_rate));
  Put32(header + 28, static_cast<uint32_t>(sample_rate) * channels * 2);
  Put16(header + 32, static_cast<uint16_t>(channels * 2));
  Put16(header + 34, 16);
  memcpy(header + 36, "data", 4);
  Put32(header + 40, data_size);
}

}  // namespace speech_client_synthesis_service
